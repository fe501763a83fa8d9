#include <stdint.h>
#include <stdlib.h>

#include <random>

#include "audio/effects.h"
#include "support.h"

// The callback mixes a block per voice. These compare it, buffer by buffer, with the
// plain walk that asks every live voice for one sample at a time, over many buffers of
// mixed lengths in which voices of every kind start, run out, are stopped and are
// killed part way through.

namespace {

// The sample-by-sample mixer: the mixer's own intake, kill and stop handling, then for
// each sample every node in list order.
void reference_callback(void*, uint8_t* buffer, int length_in_bytes) {
  int n = length_in_bytes / 2;
  audio_buffer_start(n);
  int16_t* out = reinterpret_cast<int16_t*>(buffer);
  for (int i = 0; i < n; i++) {
    double acc = 0.0;
    voice_node** link = &soundroot;
    while (voice_node* node = *link) {
      if (node->start <= playing) {
        node->voice->to(acc);
        if (node->voice->remaining < 1) {
          *link = node->next;
          delete node->voice;
          delete node;
          continue;
        }
      }
      link = &node->next;
    }
    playing += 1;
    if (acc < -1.0) acc = -1.0;
    if (acc > 1.0) acc = 1.0;
    out[i] = (int16_t)(int)(32767.0 * acc);
    tapping += 1;
  }
}

using callback_fn = void (*)(void*, uint8_t*, int);

struct mix_run {
  std::vector<int16_t> samples;
  std::vector<int> live;  // voices left after each buffer
};

// One scripted session: the script's choices come from its own generator, so both
// mixers see the same starts, stops and kills, and random() is seeded alike for both.
mix_run play_script(callback_fn callback, unsigned seed, int buffers) {
  audio_reset();
  srandom(seed);
  std::mt19937 script(seed);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(script); };
  auto amp = [&] { return pick(1, 30) / 100.0; };
  std::vector<bgaudio*> held;
  std::vector<voice_handle> flutters;
  const int lengths[] = {256, 256, 256, 1, 17, 100, 255, 300, 512, 700};
  mix_run run;
  for (int b = 0; b < buffers; b++) {
    for (int k = pick(0, 3); k > 0; k--) {
      int length = pick(1, 4000);
      noise* voice = nullptr;
      switch (pick(0, 5)) {
        case 0: voice = new sqtone(0, length, pick(1, 200), amp()); break;
        case 1:
          voice = new slidetone(0, length, pick(1, 300), pick(0, 3) == 0 ? pick(1, 80) : 0,
                                pick(1, 5), pick(-3, 3), amp());
          break;
        case 2: {
          int step = pick(1, 30);
          voice = new notone(0, length, step, length - step, amp());
          break;
        }
        case 3: voice = get_kash(0); break;
        case 4: flutters.push_back(am_flutter(pick(0, 200) / 100.0)); break;
        case 5: am_hit(pick(1, 4) * 100); break;
      }
      if (!voice) continue;
      if (pick(0, 4) == 0) {
        noise* copy = voice->clone(1);
        delete voice;
        voice = copy;
      }
      bool back = pick(0, 1) == 1;
      if (pick(0, 3) == 0) {
        held.push_back(new bgaudio{voice, back, false, voice_handle()});
        held.back()->insert();
      } else {
        (new bgaudio{voice, back, true, voice_handle()})->insert();
      }
    }
    // A voice that begins part way into the next buffer.
    if (pick(0, 9) == 0)
      soundroot = new voice_node{new sqtone(0, pick(1, 2000), pick(1, 50), amp()), soundroot,
                                 playing + pick(0, 600)};
    if (!held.empty() && pick(0, 3) == 0) {
      size_t k = pick(0, (int)held.size() - 1);
      held[k]->stop();
      delete held[k];
      held.erase(held.begin() + k);
    }
    if (!flutters.empty() && pick(0, 2) == 0) {
      flutters.front().stop();
      flutters.erase(flutters.begin());
    }
    if (pick(0, 150) == 0) audio_kill_all();

    int n = lengths[pick(0, 9)];
    std::vector<int16_t> buffer(n, 0x5555);
    callback(nullptr, reinterpret_cast<uint8_t*>(buffer.data()), n * 2);
    run.samples.insert(run.samples.end(), buffer.begin(), buffer.end());
    run.live.push_back((int)live_voices().size());
  }
  for (bgaudio* request : held) {
    request->stop();
    delete request;
  }
  audio_reset();
  return run;
}

}  // namespace

TEST_F(MixerTest, BlockMixMatchesSampleBySampleMix) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    mix_run expected = play_script(reference_callback, seed, 1500);
    mix_run actual = play_script(audio_callback, seed, 1500);
    ASSERT_EQ(actual.samples.size(), expected.samples.size());
    size_t differ = 0;
    while (differ < expected.samples.size() && actual.samples[differ] == expected.samples[differ])
      differ++;
    EXPECT_EQ(differ, expected.samples.size()) << "first differing sample";
    EXPECT_EQ(actual.live, expected.live);

    // The script must reach what it means to test: sound, clipping and silence.
    int loud = 0, clipped = 0, silent = 0;
    for (int16_t s : expected.samples) {
      loud += s != 0;
      clipped += s == 32767 || s == -32767;
      silent += s == 0;
    }
    EXPECT_GT(loud, (int)expected.samples.size() / 2);
    EXPECT_GT(clipped, 0);
    EXPECT_GT(silent, 0);
  }
}

// A square voice whose count was raised above its length plays its first half until the
// count is down to the length, and waves from there; the buffers cut it before, at and
// after that point.
TEST_F(MixerTest, BlockMixOfSquareCountAboveLength) {
  for (int extra : {1, 6, 11, 12, 250}) {
    SCOPED_TRACE(extra);
    std::vector<int16_t> played[2];
    const callback_fn callbacks[] = {reference_callback, audio_callback};
    for (int c = 0; c < 2; c++) {
      audio_reset();
      sqtone* voice = new sqtone(0, 400, 6, 0.5);
      voice->remaining += extra;
      (new bgaudio{voice, false, true, voice_handle()})->insert();
      for (int n : {5, 100, 256, 300}) {
        std::vector<int16_t> buffer(n, 0x5555);
        callbacks[c](nullptr, reinterpret_cast<uint8_t*>(buffer.data()), n * 2);
        played[c].insert(played[c].end(), buffer.begin(), buffer.end());
      }
    }
    EXPECT_EQ(played[1], played[0]);
    EXPECT_EQ(played[0].back(), 0);  // it ran out
  }
}
