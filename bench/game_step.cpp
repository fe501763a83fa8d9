// One game step (program_update: the automata, the entities' hooks and three physics
// steps) of the arena with live bullets, against bare Chipmunk stepping a copy of the
// same world three times. The two run in turns, step for step, so the machine's load
// falls on both alike; ratio is the game's time over the bare time.
#include <benchmark/benchmark.h>

#include <chrono>

#include "audio/mixer.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/shell.h"
#include "support/arena.h"

namespace {
using clock_type = std::chrono::steady_clock;

void BM_GameStep(benchmark::State& state) {
  surfacew = 1280;
  surfaceh = 800;
  aspect = (double)surfaceh / surfacew;
  game_halt = false;
  std::string failed = bench::arena_build((int)state.range(0));
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  bench::bare_world bare;
  std::chrono::duration<double> game(0), plain(0);
  long steps = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    program_update();
    auto t1 = clock_type::now();
    for (int i = 0; i < 3; i++) cpSpaceStep(bare.space, physics_dt);
    auto t2 = clock_type::now();
    game += t1 - t0;
    plain += t2 - t1;
    // Nothing mixes here, so the hit sounds would pile up; dropping them is not timed.
    if (++steps % 64 == 0) audio_reset();
  }
  state.counters["bullets"] = bench::arena_bullets_inside();
  if (steps > 0) {
    state.counters["game_us"] = 1e6 * game.count() / steps;
    state.counters["bare_us"] = 1e6 * plain.count() / steps;
    state.counters["ratio"] = game.count() / plain.count();
    state.counters["step_pct"] = 100 * game.count() / steps / (1 / 80.0);  // of 12.5 ms
  }
  bench::arena_free();
  audio_reset();
}
BENCHMARK(BM_GameStep)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
