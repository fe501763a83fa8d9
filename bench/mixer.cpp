// One 256-sample audio callback with live voices of one kind, against the least code
// that sums the same voices with the same arithmetic into the same buffer: a tight loop
// per voice over a block of doubles, then the clip and the conversion. The two run in
// turns, buffer for buffer; ratio is the callback's time over the floor's, buffer_pct
// the callback's share of the 5.8 ms the buffer lasts at 44100 Hz.
#include <benchmark/benchmark.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "audio/mixer.h"

namespace {
using clock_type = std::chrono::steady_clock;

enum kind { square, slide, flutter, noisy };
const char* const kind_names[] = {"square", "slide", "flutter", "noise"};
const int buffer_samples = 256;

// The floor's copy of one voice: the running state of its kind, nothing more.
struct plain_voice {
  int remaining, length, half_period, phase;
  int period, every, delta, flips, sign;
  int64_t next_flip;
  int step, next_step;
  double amp, level;
};

// Voices that outlast the measurement, of different pitches.
noise* make_voice(kind k, int i, plain_voice& p) {
  p = plain_voice{INT_MAX, INT_MAX, 50 + i * 7, 0, 50 + i * 7, 4, 1, 0, -1, 0, 1 + i % 30,
                  INT_MAX - 1 - i % 30, 0.01, 0};
  switch (k) {
    case square: return new sqtone(3, INT_MAX, p.half_period, p.amp);
    case slide: return new slidetone(3, INT_MAX, p.period, 0, p.every, p.delta, p.amp);
    case flutter: {
      fluttertone* voice = new fluttertone(3, 1, i * 0.07, p.amp);
      p.half_period = voice->half_period;
      return voice;
    }
    case noisy: {
      notone* voice = new notone(3, INT_MAX, p.step, p.next_step, p.amp);
      p.level = voice->level;
      return voice;
    }
  }
  return nullptr;
}

void floor_square(plain_voice& v, double* acc) {
  int r = v.remaining, k = v.phase, wave = 2 * v.half_period;
  for (int i = 0; i < buffer_samples; i++) {
    int s = v.half_period > k ? -1 : 1;
    acc[i] += (double)r / v.length * s * v.amp;
    r -= 1;
    if (++k == wave) k = 0;
  }
  v.remaining = r;
  v.phase = k;
}

void floor_slide(plain_voice& v, double* acc, int64_t clock) {
  int r = v.remaining;
  for (int i = 0; i < buffer_samples; i++) {
    if (v.next_flip <= clock + i) {
      v.sign = -v.sign;
      v.next_flip = clock + i + v.period;
      if (v.flips++ % v.every == 0) v.period += v.delta;
    }
    acc[i] += v.sign * ((double)r / v.length) * v.amp;
    r -= 1;
  }
  v.remaining = r;
}

void floor_flutter(plain_voice& v, double* acc) {
  int k = v.phase, wave = 2 * v.half_period;
  for (int i = 0; i < buffer_samples; i++) {
    acc[i] += (v.half_period > k ? -1 : 1) * v.amp;
    if (++k == wave) k = 0;
  }
  v.phase = k;
}

void floor_noise(plain_voice& v, double* acc) {
  int r = v.remaining;
  for (int i = 0; i < buffer_samples; i++) {
    if (r == v.next_step) {
      v.next_step = r - v.step;
      v.level = (random() / 2147483647.0) * 2 - 1;
    }
    acc[i] += (double)r / v.length * v.level * v.amp;
    r -= 1;
  }
  v.remaining = r;
}

void floor_buffer(kind k, std::vector<plain_voice>& voices, int64_t clock, int16_t* out) {
  double acc[buffer_samples];
  for (int i = 0; i < buffer_samples; i++) acc[i] = 0.0;
  for (plain_voice& v : voices) {
    switch (k) {
      case square: floor_square(v, acc); break;
      case slide: floor_slide(v, acc, clock); break;
      case flutter: floor_flutter(v, acc); break;
      case noisy: floor_noise(v, acc); break;
    }
  }
  for (int i = 0; i < buffer_samples; i++) {
    double a = acc[i];
    if (a < -1.0) a = -1.0;
    if (a > 1.0) a = 1.0;
    out[i] = (int16_t)(int)(32767.0 * a);
  }
}

void BM_MixBuffer(benchmark::State& state) {
  kind k = (kind)state.range(0);
  int count = (int)state.range(1);
  state.SetLabel(kind_names[k]);
  audio_reset();
  std::vector<plain_voice> plain(count);
  for (int i = 0; i < count; i++)
    (new bgaudio{make_voice(k, i, plain[i]), true, true, voice_handle()})->insert();
  int16_t buffer[buffer_samples], floor_out[buffer_samples];
  audio_callback(nullptr, reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
  floor_buffer(k, plain, 0, floor_out);
  int64_t clock = buffer_samples;
  std::chrono::duration<double> game(0), bare(0);
  for (auto _ : state) {
    auto t0 = clock_type::now();
    audio_callback(nullptr, reinterpret_cast<uint8_t*>(buffer), sizeof buffer);
    auto t1 = clock_type::now();
    floor_buffer(k, plain, clock, floor_out);
    auto t2 = clock_type::now();
    benchmark::DoNotOptimize(buffer);
    benchmark::DoNotOptimize(floor_out);
    game += t1 - t0;
    bare += t2 - t1;
    clock += buffer_samples;
  }
  int live = 0;
  for (voice_node* node = soundroot; node; node = node->next) live++;
  // Noise draws its levels in another order, so only its amount of work can match.
  bool same = k == noisy || std::equal(buffer, buffer + buffer_samples, floor_out);
  if (live != count) {
    state.SkipWithError("voices ran out while measured");
  } else if (!same) {
    state.SkipWithError("the floor's buffer differs from the callback's");
  } else if (state.iterations() > 0) {
    double n = (double)state.iterations();
    state.counters["voices"] = live;
    state.counters["game_us"] = 1e6 * game.count() / n;
    state.counters["bare_us"] = 1e6 * bare.count() / n;
    state.counters["ratio"] = game.count() / bare.count();
    state.counters["overhead_us"] = 1e6 * (game.count() - bare.count()) / n;
    state.counters["ns_per_voice_sample"] = 1e9 * game.count() / n / count / buffer_samples;
    state.counters["buffer_pct"] = 100 * game.count() / n / (buffer_samples / 44100.0);
  }
  audio_reset();
}
// Every voice a row queues must go live, or the row measures fewer than it names.
const int most_voices = 1024;
static_assert(most_voices <= audio_max_voices, "the mixer would drop voices of the last rows");
BENCHMARK(BM_MixBuffer)->ArgsProduct({{square, slide, flutter, noisy}, {16, 64, 256, most_voices}});
}  // namespace

BENCHMARK_MAIN();
