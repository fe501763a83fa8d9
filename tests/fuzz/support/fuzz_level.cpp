/*
 * Turns one fuzz input into a built level and takes it down again. Initialisation comes first,
 * because each build restores the parameters it saved; a build then writes the file, resets the
 * mode and halt flags and runs map_init. The pile check reads the finished world, so it belongs
 * between build and end.
 */
#include "fuzz/support/fuzz_level.h"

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
#include "game/program.h"
#include "game/world.h"
#include "render/pile.h"
#include "shell/shell.h"

static level_params_copy initial;

void fuzz_level_init() {
  if (chdir(fuzz_dir().c_str()) != 0) {
    perror("chdir");
    abort();
  }
  surfacew = 1024;
  surfaceh = 768;
  aspect = 0.75;
  initial.save();
}

void fuzz_level_build(const uint8_t* data, size_t size) {
  fuzz_file("level0.svg", data, size);
  initial.restore();
  game_mode = 0;
  game_halt = false;
  map_init();
}

void fuzz_level_fill_piles() {
  scratch[0].clear();
  cp53SpaceHashEachStatic(spaces[0].space, display_static, &spaces[0]);
  cp53SpaceHashEachActive(spaces[0].space, display_active, &spaces[0]);
  // The size counts slots, twelve to a quad: 24 passes as two quads, 30 aborts.
  if (scratch[0].quads.size() % 12 != 0) {
    fprintf(stderr, "a shape left %zu slots, not whole quads\n", scratch[0].quads.size());
    abort();
  }
}

void fuzz_level_end() {
  game_stop();
  // The audio thread would take the queued sounds and drop them on the kill request.
  int16_t samples[64];
  audio_callback(nullptr, (uint8_t*)samples, sizeof samples);
  if (cli) cli->die();
  cli = nullptr;
  automata_deletion_pass();
  free_worlds();
}
