#include <stdint.h>

#include "audio/effects.h"
#include "support.h"

// However fast sounds are started, at most audio_max_voices wait and as many play; the
// rest are freed at once (LeakSanitizer finds any that are not), and under the bound
// every voice plays as it always has.

namespace {

size_t waiting() {
  return bgwait.size() + bgwait_back.size();
}

std::vector<int> live_half_periods() {
  std::vector<int> out;
  for (noise* voice : live_voices()) out.push_back(static_cast<sqtone*>(voice)->half_period);
  return out;
}

}  // namespace

TEST_F(MixerTest, FloodOfHitsKeepsTheOldestUpToTheBound) {
  // Far more hits between two buffers than the bound, at both ends of the list.
  for (int k = 0; k < audio_max_voices; k++) am_hit(100);
  for (int k = 0; k < 4 * audio_max_voices; k++) {
    am_hit(400);
    (new bgaudio{new sqtone(0, 10000, 400, 0.1), true, true, voice_handle()})->insert();
  }
  EXPECT_EQ(waiting(), (size_t)audio_max_voices);
  mix();
  EXPECT_EQ(waiting(), 0u);
  EXPECT_EQ(live_half_periods(), std::vector<int>(audio_max_voices, 100));

  // With the list full, newcomers at either end are dropped; a held request among them
  // counts as started, and its grip stays harmless.
  am_hit(400);
  (new bgaudio{new sqtone(0, 10000, 400, 0.1), true, true, voice_handle()})->insert();
  bgaudio* held = new bgaudio{new sqtone(0, 10000, 400, 0.1), false, false, voice_handle()};
  held->insert();
  mix();
  EXPECT_EQ(live_half_periods(), std::vector<int>(audio_max_voices, 100));
  held->stop();
  held->insert();  // started already: ignored
  delete held;

  // The hits run out together, 10000 samples in: the 40th buffer holds their last 16.
  // A new one then plays at once.
  for (int k = 2; k < 39; k++) mix();
  EXPECT_EQ(live_voices().size(), (size_t)audio_max_voices);
  mix();
  EXPECT_EQ(soundroot, nullptr);
  am_hit(100);
  EXPECT_EQ(mix()[0], -3276);
}

TEST_F(MixerTest, HeldRequestDroppedFromFullQueue) {
  for (int k = 0; k < audio_max_voices; k++) am_hit(100);
  // Stopped at once, deleted unstopped, or stopped after the mixer's next buffer by the
  // reset: no voice is freed twice or lost.
  bgaudio* held[3];
  for (int way = 0; way < 3; way++) {
    held[way] = new bgaudio{new sqtone(0, 100, 10, 0.1), way == 1, false, voice_handle()};
    held[way]->insert();
    EXPECT_TRUE(held[way]->holder.holds());
  }
  held[0]->stop();
  delete held[0];
  delete held[1];
  bgaudio_loose.push_back(held[2]);
  voice_handle flutter = am_flutter(0.5);
  EXPECT_EQ(waiting(), (size_t)audio_max_voices);
  mix();
  flutter.stop();
  bgaudio_reset();
  delete held[2];
  EXPECT_EQ(live_half_periods(), std::vector<int>(audio_max_voices, 100));
}

TEST_F(MixerTest, KillStillDropsAFullListAndQueue) {
  for (int k = 0; k < 3 * audio_max_voices; k++) am_hit(100);
  mix();
  for (int k = 0; k < 3 * audio_max_voices; k++) am_hit(200);
  audio_kill_all();
  std::vector<int16_t> out = mix();
  for (int16_t s : out) ASSERT_EQ(s, 0);
  EXPECT_EQ(soundroot, nullptr);
  am_hit(100);
  EXPECT_EQ(mix()[0], -3276);
}

// Up to the bound, voices of many lengths and pitches sum in list order
// exactly as each one alone plays.
TEST_F(MixerTest, VoicesUpToTheBoundAllPlay) {
  const int count = audio_max_voices, samples = 3 * 256;
  const double amp = 0.9 / count;  // the sum never clips
  std::vector<sqtone> alone;
  // Each lasts past the first buffer and ends within the third.
  for (int k = 0; k < count; k++) alone.emplace_back(0, 257 + k % 500, 1 + k % 37, amp);
  for (int k = 0; k < count; k++)
    (new bgaudio{alone[k].clone(0), true, true, voice_handle()})->insert();
  ASSERT_EQ(waiting(), (size_t)count);

  std::vector<int16_t> expected;
  for (int i = 0; i < samples; i++) {
    double acc = 0.0;
    for (sqtone& voice : alone) voice.to(acc);
    expected.push_back((int16_t)(int)(32767.0 * acc));
  }
  std::vector<int16_t> out = mix();
  EXPECT_EQ(live_voices().size(), (size_t)count);  // none dropped
  for (int b = 1; b < samples / 256; b++) {
    std::vector<int16_t> buffer = mix();
    out.insert(out.end(), buffer.begin(), buffer.end());
  }
  EXPECT_EQ(out, expected);
  EXPECT_EQ(soundroot, nullptr);
}
