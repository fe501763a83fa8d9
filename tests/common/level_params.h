// A copy of the level parameters, which carry over from level to level, so that a test
// or a fuzz input can start each level from the same ones.
#ifndef VELL_TEST_LEVEL_PARAMS_H
#define VELL_TEST_LEVEL_PARAMS_H

#include "game/level.h"

struct level_params_copy {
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
};

#endif
