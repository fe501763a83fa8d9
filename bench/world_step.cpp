// One game step of the arena (three physics steps and the hooks) with many bullets in
// flight, as a share of the 12.5 ms a step lasts at 80 steps per second.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>

#include "audio/mixer.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/world.h"
#include "shell/shell.h"

static void BM_WorldStep(benchmark::State& state) {
  surfacew = 1280;
  surfaceh = 800;
  aspect = 0.625;
  game_mode = 0;
  map_init();
  immortal_bullets = 1;  // bullets stay, so the count holds while measured
  spaceinfo* s = &spaces[0];
  srandom(1);
  for (int i = 0; i < state.range(0); i++) {
    cpVect at = cpv(0.3 + 2.6 * (random() / 2147483647.0),
                    0.1 + 1.8 * (random() / 2147483647.0));
    double a = 6.283185307179586 * (random() / 2147483647.0);
    make_block(s, li, cpRect{at.x, at.y, 0.025, 0.025}, cpvmult(cpvforangle(a), 2), 0,
               0xFFFFFFFF);
  }
  long steps = 0;
  std::chrono::duration<double> spent(0);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    world_step(s);
    spent += std::chrono::steady_clock::now() - begin;
    if (++steps % 64 == 0) {
      state.PauseTiming();
      audio_reset();  // no mixer runs here to take the hit sounds
      state.ResumeTiming();
    }
  }
  // Bullets still in the arena at the end: the count that was measured.
  int inside = 0;
  cp53SpaceEachShape(
      s->space,
      [](cpShape* shape, void* n) {
        cpBB bb = cp53ShapeGetBB(shape);
        if (cp53ShapeGetCollisionType(shape) == CT_BULLET && bb.l > -0.3 && bb.r < 3.5 &&
            bb.b > -0.3 && bb.t < 2.3)
          ++*(int*)n;
      },
      &inside);
  state.counters["bullets"] = inside;
  if (steps > 0) state.counters["step_pct"] = 100 * spent.count() / steps / (1 / 80.0);
  free_worlds();
  audio_reset();
}
BENCHMARK(BM_WorldStep)->Arg(50)->Arg(200)->Arg(800);

BENCHMARK_MAIN();
