/*
 * Queues voices, runs the callback by hand one buffer at a time, and compares the samples, the
 * live list, the queues and the clocks with values worked out beforehand. A started voice waits in
 * a queue until the next mix() takes it into the live list. The fixture empties the mixer around
 * each test, so samples and clocks can be counted from zero.
 */
#include <stdint.h>
#include <stdio.h>

#include "audio/effects.h"
#include "support.h"

namespace {

// The returned pointer serves for comparing with list entries; the mixer owns the voice and frees
// it when it runs out.
noise* start(noise* voice, bool back) {
  (new bgaudio{voice, back, true, voice_handle()})->insert();
  return voice;
}

bool all_zero(const std::vector<int16_t>& buffer) {
  for (int16_t s : buffer)
    if (s != 0) return false;
  return true;
}

}  // namespace

TEST_F(MixerTest, SilenceWithoutVoices) {
  EXPECT_TRUE(all_zero(mix()));
  EXPECT_TRUE(all_zero(mix(64)));
  // Both clocks advance by the samples asked for even with nothing live: 256 + 64 = 320.
  EXPECT_EQ(playing, 256 + 64);
  EXPECT_EQ(tapping, playing);
}

TEST_F(MixerTest, QueuedVoicesEnterFrontLastFirstAndBackInOrder) {
  noise* a = start(new sqtone(0, 1000, 10, 0.1), false);
  mix();
  noise* b = start(new sqtone(0, 1000, 10, 0.1), false);
  noise* c = start(new sqtone(0, 1000, 10, 0.1), false);
  noise* d = start(new sqtone(0, 1000, 10, 0.1), true);
  noise* e = start(new sqtone(0, 1000, 10, 0.1), true);
  mix();
  // a was already live; b and then c went in ahead of it, d and then e behind it.
  EXPECT_EQ(live_voices(), (std::vector<noise*>{c, b, a, d, e}));
  EXPECT_TRUE(bgwait.empty());
  EXPECT_TRUE(bgwait_back.empty());
  for (voice_node* node = soundroot; node; node = node->next)
    EXPECT_EQ(node->start, node->voice == a ? 0 : 256);
}

TEST_F(MixerTest, TwoHitsInOneFrameStartAtNextBuffer) {
  am_hit(100);
  noise* first = queued_voice();
  am_hit(200);
  noise* second = queued_voice();
  std::vector<int16_t> out = mix();
  EXPECT_EQ(live_voices(), (std::vector<noise*>{second, first}));
  EXPECT_EQ(out[0], (int16_t)(int)(32767.0 * (-0.1 + -0.1)));
  EXPECT_EQ(out[100], 0);  // the first is in its positive half, the second not yet
}

TEST_F(MixerTest, VoiceIsFreedAfterItsLastSample) {
  am_hit(100);
  for (int k = 1; k < 40; k++) mix();
  EXPECT_EQ(live_voices().size(), 1u);
  // 10000 = 39 * 256 + 16: the 40th buffer holds the last 16 samples.
  std::vector<int16_t> last = mix();
  EXPECT_EQ(soundroot, nullptr);
  EXPECT_NE(last[0], 0);
  for (int i = 16; i < 256; i++) ASSERT_EQ(last[i], 0) << i;
}

TEST_F(MixerTest, SumIsClippedToFullScale) {
  for (int k = 0; k < 11; k++) am_hit(100);
  std::vector<int16_t> out = mix();
  // Eleven voices sum to -1.1 and then to about +1.09: clipped, never wrapped.
  for (int i = 0; i < 100; i++) ASSERT_EQ(out[i], -32767) << i;
  for (int i = 100; i < 200; i++) ASSERT_EQ(out[i], 32767) << i;
  audio_reset();
  am_hit(100);
  EXPECT_EQ(mix()[0], (int16_t)(int)(-0.1 * 32767.0));  // -3276, truncated
}

TEST_F(MixerTest, KillDropsWaitingAndLiveVoices) {
  am_hit(100);
  mix();
  am_drop(0);
  am_flutter(0.5);
  start(new sqtone(0, 1000, 10, 0.1), true);
  audio_kill_all();
  // The kill is a request that this buffer carries out; it takes the live hit and the three queued
  // voices together.
  EXPECT_TRUE(all_zero(mix()));
  EXPECT_EQ(soundroot, nullptr);
  EXPECT_FALSE(killAllSound);
  am_hit(100);
  EXPECT_EQ(mix()[0], -3276);  // queued after the request was honoured
  EXPECT_EQ(live_voices().size(), 1u);
}

TEST_F(MixerTest, VoicesStartedAfterThirteenHoursPlayAsAtStart) {
  auto record = [](int64_t clock) {
    audio_reset();
    // Slide tones flip by tapping while starts are measured on playing, so the two clocks must be
    // moved together.
    playing = tapping = clock;
    am_hit(100);
    am_drop(0);
    std::vector<int16_t> all;
    // 40 * 256 = 10240 samples outlast both voices, which are 10000 long.
    for (int k = 0; k < 40; k++) {
      std::vector<int16_t> out = mix();
      all.insert(all.end(), out.begin(), out.end());
    }
    EXPECT_EQ(soundroot, nullptr);
    return all;
  };
  std::vector<int16_t> at_start = record(0);
  // The clocks pass 2^31 samples (13.5 hours) a few buffers in.
  std::vector<int16_t> late = record(INT32_MAX - 1000);
  EXPECT_EQ(late, at_start);
  EXPECT_EQ(playing, (int64_t)INT32_MAX - 1000 + 40 * 256);
}

TEST_F(MixerTest, AudiologGetsEveryBuffer) {
  FILE* log = tmpfile();
  ASSERT_NE(log, nullptr);
  audiolog = log;
  am_hit(100);
  std::vector<int16_t> a = mix();
  std::vector<int16_t> b = mix(100);
  // Detached before the file is closed, so that no later buffer is written to it.
  audiolog = nullptr;
  rewind(log);
  // Room for more than the 256 + 100 samples expected, so a surplus would show in the count read.
  std::vector<int16_t> logged(400);
  EXPECT_EQ(fread(logged.data(), 2, 400, log), 356u);
  fclose(log);
  logged.resize(356);
  a.insert(a.end(), b.begin(), b.end());
  EXPECT_EQ(logged, a);
}
