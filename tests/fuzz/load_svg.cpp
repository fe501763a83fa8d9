// Level files: any bytes as the level file of mode 1 in the working directory, built
// into the world as a new level is (the built-in level stands in for a file that is
// refused), then a few game steps of it, on a 1024 x 768 "window".
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "automata/automaton.h"
#include "common/level_params.h"
#include "fuzz/support/fuzz_file.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/shell.h"

namespace {
level_params_copy initial;  // each input starts from the same parameters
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
  map_init();
  for (int i = 0; i < 3; i++) world_step(&spaces[0]);
  player_handler::end_all();
  automata_deletion_pass();
  free_worlds();
  return 0;
}
