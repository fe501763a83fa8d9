// Level files: any bytes as the level file of mode 1 in the working directory, built
// into the world as a new level is (the built-in level stands in for a file that is
// refused), then a few game steps of it, on a 1024 x 768 "window".
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "automata/automaton.h"
#include "fuzz/support/fuzz_file.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/shell.h"

namespace {
// The level parameters carry over from level to level: each input starts from the same.
struct level_params {
  double factor[2], phase[2], swing, offset, curve, maxout, end, start, length;
  int immortal, immaterial, spray;
  cpRect spawn;

  void save() {
    factor[0] = aim_period_factor[0], factor[1] = aim_period_factor[1];
    phase[0] = aim_period_phase[0], phase[1] = aim_period_phase[1];
    swing = aim_period_swing, offset = aim_period_offset, curve = bullet_period_curve;
    maxout = bullet_period_maxout, end = bullet_period_end, start = bullet_period_start;
    length = match_length, immortal = immortal_bullets, immaterial = immaterial_bullets;
    spray = random_spray, spawn = wallsize;
  }
  void restore() const {
    aim_period_factor[0] = factor[0], aim_period_factor[1] = factor[1];
    aim_period_phase[0] = phase[0], aim_period_phase[1] = phase[1];
    aim_period_swing = swing, aim_period_offset = offset, bullet_period_curve = curve;
    bullet_period_maxout = maxout, bullet_period_end = end, bullet_period_start = start;
    match_length = length, immortal_bullets = immortal, immaterial_bullets = immaterial;
    random_spray = spray, wallsize = spawn;
  }
} initial;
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
