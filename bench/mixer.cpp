// The audio callback's cost for one 256-sample buffer, as a share of the 5.8 ms the
// buffer lasts at 44100 Hz.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <stdint.h>

#include <chrono>

#include "audio/mixer.h"

static void BM_MixBuffer(benchmark::State& state) {
  audio_reset();
  int voices = (int)state.range(0);
  for (int k = 0; k < voices; k++) {
    // Long enough never to run out while measured; different pitches.
    (new bgaudio{new sqtone(3, INT_MAX, 50 + k * 7, 0.01), false, true, voice_handle()})->insert();
  }
  int16_t buffer[256];
  audio_callback(nullptr, reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
  auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) {
    audio_callback(nullptr, reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
    benchmark::DoNotOptimize(buffer);
  }
  std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
  // Time per buffer over the buffer's duration, in percent.
  if (state.iterations() > 0) {
    state.counters["mix_us"] = 1e6 * spent.count() / state.iterations();
    state.counters["buffer_pct"] = 100 * spent.count() / state.iterations() / (256 / 44100.0);
  }
  audio_reset();
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(16)->Arg(64);

BENCHMARK_MAIN();
