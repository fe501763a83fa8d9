// Level files, played: any bytes built into the world as load_svg builds them, then a
// match screen runs its own phases through the game's update (its clock, its shot
// schedule and real shots, the physics), and every few ticks the world is turned into the
// frame's quads, as the display does. Some thousand times slower per input than load_svg,
// with which it shares the seed corpus and the regressions (see tests/fuzz/run).
#include <stddef.h>
#include <stdint.h>

#include "automata/automaton.h"
#include "fuzz/support/fuzz_level.h"
#include "game/match.h"
#include "game/program.h"

namespace {
// The get-ready second and 23 s of play: a match of up to 23 s (the seeds' short ones)
// reaches its result and stays there.
const int ticks_played = 2000;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_level_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_level_build(data, size);
  queue_screen(new vell_automaton);
  for (int t = 0; t < ticks_played; t++) {
    program_update();
    if (t % 16 == 0) fuzz_level_fill_piles();
  }
  fuzz_level_end();
  return 0;
}
