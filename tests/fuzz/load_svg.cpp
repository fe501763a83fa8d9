// Level files: any bytes as the level file of mode 0 in the working directory, built into
// the world through the level builder (the built-in level stands in for a file that is
// refused), then played: a match screen runs its own phases through the game's update
// (its clock, its shot schedule and real shots, the physics), and every few ticks the
// world is turned into the frame's quads, as the display does, on a 1024 x 768 "window".
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "audio/mixer.h"
#include "automata/automaton.h"
#include "common/level_params.h"
#include "display/frame.h"
#include "fuzz/support/fuzz_file.h"
#include "game/level.h"
#include "game/match.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "render/pile.h"
#include "shell/shell.h"

namespace {
level_params_copy initial;  // each input starts from the same parameters

// The get-ready second and 23 s of play: a match of up to 23 s (the seeds' short ones)
// reaches its result and stays there.
const int ticks_played = 2000;

// The quads of the world as the display pushes them: whole quads only, or every shape
// after a broken one would draw with the wrong corners.
void fill_piles() {
  scratch[0].clear();
  cp53SpaceHashEachStatic(spaces[0].space, display_static, &spaces[0]);
  cp53SpaceHashEachActive(spaces[0].space, display_active, &spaces[0]);
  if (scratch[0].quads.size() % 12 != 0) {
    fprintf(stderr, "a shape left %zu slots, not whole quads\n", scratch[0].quads.size());
    abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (chdir(fuzz_dir().c_str()) != 0) {
    perror("chdir");
    abort();
  }
  surfacew = 1024;
  surfaceh = 768;
  aspect = 0.75;
  initial.save();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_file("level0.svg", data, size);
  initial.restore();
  game_mode = 0;
  game_halt = false;
  map_init();
  queue_screen(new vell_automaton);
  for (int t = 0; t < ticks_played; t++) {
    program_update();
    if (t % 16 == 0) fill_piles();
  }
  game_stop();
  // The audio thread would take the queued sounds and drop them on the kill request.
  int16_t samples[64];
  audio_callback(nullptr, (uint8_t*)samples, sizeof samples);
  if (cli) cli->die();
  cli = nullptr;
  automata_deletion_pass();
  free_worlds();
  return 0;
}
