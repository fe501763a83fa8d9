#include "audio/effects.h"
#include "support.h"

// Holders stop voices that the mixer owns and may already have freed; under ASan a
// holder that touched a freed voice fails here.

TEST_F(MixerTest, StoppedFlutterEndsAfterOneMoreSample) {
  voice_handle flutter = am_flutter(0.5);  // half period 51
  std::vector<int16_t> first = mix();
  EXPECT_EQ(first[0], -1638);
  EXPECT_EQ(first[51], 1638);
  flutter.stop();
  std::vector<int16_t> next = mix();
  EXPECT_EQ(next[0], 1638);  // counter 256: the positive half of the third wave
  for (int i = 1; i < 256; i++) ASSERT_EQ(next[i], 0) << i;
  EXPECT_EQ(soundroot, nullptr);
  flutter.stop();  // long gone: nothing happens
}

TEST_F(MixerTest, StoppedRequestFadesOutAtOnce) {
  struct stop_case {
    const char* name;
    int buffers_before_stop;
  };
  // Stopped while live, and stopped while still waiting in the queue.
  const stop_case cases[] = {{"live", 1}, {"queued", 0}};
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.name);
    bgaudio* held = new bgaudio{new sqtone(0, 10000, 100, 0.1), false, false, voice_handle()};
    held->insert();
    for (int k = 0; k < c.buffers_before_stop; k++) EXPECT_NE(mix()[0], 0);
    held->stop();
    EXPECT_EQ(held->voice, nullptr);
    std::vector<int16_t> out = mix();
    for (int16_t s : out) ASSERT_EQ(s, 0);
    EXPECT_EQ(soundroot, nullptr);
    delete held;
  }
}

TEST_F(MixerTest, HoldersOutliveTheirVoices) {
  // A held voice that ran out by itself, and a flutter voice dropped by a kill.
  bgaudio* held = new bgaudio{new sqtone(0, 100, 10, 0.1), true, false, voice_handle()};
  held->insert();
  held->insert();  // a second start of the same request is ignored
  voice_handle flutter = am_flutter(0.2);
  mix();
  EXPECT_EQ(live_voices().size(), 1u);
  audio_kill_all();
  mix();
  EXPECT_EQ(soundroot, nullptr);
  bgaudio_loose.push_back(held);
  bgaudio_reset();
  flutter.stop();
  EXPECT_TRUE(bgaudio_loose.empty());
  EXPECT_EQ(held->voice, nullptr);
  delete held;

  // A held request may be deleted before the mixer has taken its voice.
  held = new bgaudio{new sqtone(0, 1000, 10, 0.1), false, false, voice_handle()};
  held->insert();
  delete held;
  EXPECT_EQ(mix()[0], -3276);
}
