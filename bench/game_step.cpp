// One game step (program_update: the automata with a match in play, the entities' hooks,
// three physics steps with the collision handlers that score and sound) of the arena
// with live bullets, against bare Chipmunk stepping a copy of the same world three
// times with the game's own velocity integration. The two run in turns, step for step,
// so the machine's load falls on both alike; ratio is the game's time over the bare time.
//
// The match keeps firing, so the population is held at N: whenever a shot has raised
// it, an old bullet is queued for removal as a scoring wall queues it, and the game's
// next step removes it. At the world's bullet cap the match fires nothing, as in play,
// and a due shot whose square would land in a pile of bullets at rest on the spawn is
// skipped, as in play.
// The bare copy keeps its N bullets throughout.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "audio/mixer.h"
#include "automata/automaton.h"
#include "game/level.h"
#include "game/match.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/shell.h"
#include "support/arena.h"

namespace {
using clock_type = std::chrono::steady_clock;

struct population {
  int bullets = 0;
  cpShape* oldest = nullptr;  // the first live bullet the space lists
};

population count_bullets() {
  population p;
  cp53SpaceEachShape(
      spaces[0].space,
      [](cpShape* shape, void* data) {
        population* pop = (population*)data;
        live_info* e = (live_info*)cp53BodyGetUserData(cp53ShapeGetBody(shape));
        if (!e || e->collision_type != CT_BULLET || static_cast<block_info*>(e)->doomed) return;
        if (!pop->oldest) pop->oldest = shape;
        pop->bullets++;
      },
      &p);
  return p;
}

void BM_GameStep(benchmark::State& state) {
  surfacew = 1280;
  surfaceh = 800;
  aspect = (double)surfaceh / surfacew;
  game_halt = false;
  int n = (int)state.range(0);
  std::string failed = bench::arena_build(n);
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  vell_automaton* match = new vell_automaton;
  // In play, past the schedule's ramp: a shot every bullet_period_end seconds.
  match->phase = MATCH_PLAY;
  match->period = (int)(80.0 * match_length);
  match->frame = match->next_shot = (int)(80.0 * bullet_period_maxout);
  queue_screen(match);
  bench::bare_world bare;
  std::chrono::duration<double> game(0), plain(0);
  long steps = 0, shots = 0, due = 0, low = n, high = n;
  int next_shot = match->next_shot;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    program_update();
    auto t1 = clock_type::now();
    for (int i = 0; i < 3; i++) cpSpaceStep(bare.space, physics_dt);
    auto t2 = clock_type::now();
    game += t1 - t0;
    plain += t2 - t1;
    ++steps;
    if (match->next_shot != next_shot) due++;
    // Not timed: the population held, the match kept in play, the hit sounds dropped
    // (nothing mixes here, so they would pile up).
    population p = count_bullets();
    if (p.bullets < low) low = p.bullets;
    if (p.bullets > high) high = p.bullets;
    if (p.bullets > n) {
      shots++;
      world_queue_bullet(&spaces[0],
                         static_cast<block_info*>((live_info*)cp53BodyGetUserData(
                             cp53ShapeGetBody(p.oldest))),
                         p.oldest);
    }
    if (match->period - match->frame < 80) {
      match->frame -= 160;
      match->next_shot -= 160;
    }
    next_shot = match->next_shot;
    if (steps % 64 == 0) audio_reset();
  }
  if (game_halt || match->phase != MATCH_PLAY) {
    state.SkipWithError("the match left play while measured");
  } else if (due == 0 && steps >= 80 * bullet_period_end * 2) {
    state.SkipWithError("the match had no shot due");
  } else if (steps > 0) {
    state.counters["bullets"] = n;
    state.counters["bullets_low"] = low;
    state.counters["bullets_high"] = high;
    state.counters["shots"] = shots;
    state.counters["shots_due"] = due;
    state.counters["game_us"] = 1e6 * game.count() / steps;
    state.counters["bare_us"] = 1e6 * plain.count() / steps;
    state.counters["ratio"] = game.count() / plain.count();
    state.counters["overhead_us"] = 1e6 * (game.count() - plain.count()) / steps;
    state.counters["step_pct"] = 100 * game.count() / steps / (1 / 80.0);  // of 12.5 ms
  }
  game_stop();
  bench::arena_free();
  audio_reset();
}
BENCHMARK(BM_GameStep)->Arg(100)->Arg(1000)->Arg(1500)->Unit(benchmark::kMicrosecond);

// The game's world step on its spatial hash against the same step of an identical world
// on the library's default index, the bounding-box tree, turn about: what the hash buys.
// Both worlds hold the same bullets and are stepped by world_step itself; the walls the
// handlers score on are the tree world's, which only changes which hit sound is queued.
void BM_GameStepIndex(benchmark::State& state) {
  surfacew = 1280;
  surfaceh = 800;
  aspect = (double)surfaceh / surfacew;
  int n = (int)state.range(0);
  std::string failed = bench::arena_build(n);
  std::vector<spaceinfo> hashed;
  hashed.swap(spaces);  // the next build frees only what spaces holds
  if (failed.empty()) failed = bench::arena_build(n);
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
  } else {
    bench::use_tree_index(spaces[0].space);
    std::chrono::duration<double> hash(0), tree(0);
    long steps = 0;
    for (auto _ : state) {
      auto t0 = clock_type::now();
      world_step(&hashed[0]);
      auto t1 = clock_type::now();
      world_step(&spaces[0]);
      auto t2 = clock_type::now();
      hash += t1 - t0;
      tree += t2 - t1;
      if (++steps % 64 == 0) audio_reset();
    }
    if (steps > 0) {
      state.counters["bullets"] = n;
      state.counters["game_us"] = 1e6 * hash.count() / steps;
      state.counters["bare_us"] = 1e6 * tree.count() / steps;
      state.counters["ratio"] = hash.count() / tree.count();
      state.counters["overhead_us"] = 1e6 * (hash.count() - tree.count()) / steps;
    }
  }
  bench::arena_free();
  hashed.swap(spaces);
  bench::arena_free();
  audio_reset();
}
BENCHMARK(BM_GameStepIndex)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
