// Shared by the audio tests: a clean mixer around each test and direct calls of the
// callback on plain buffers.
#ifndef VELL_TEST_AUDIO_SUPPORT_H
#define VELL_TEST_AUDIO_SUPPORT_H

#include <gtest/gtest.h>
#include <stdint.h>

#include <vector>

#include "audio/mixer.h"

class MixerTest : public testing::Test {
 protected:
  void SetUp() override { audio_reset(); }
  void TearDown() override { audio_reset(); }
};

// One buffer of the callback, filled beforehand with a pattern it must overwrite.
inline std::vector<int16_t> mix(int samples = 256) {
  std::vector<int16_t> buffer(samples, 0x5555);
  audio_callback(nullptr, reinterpret_cast<uint8_t*>(buffer.data()), samples * 2);
  return buffer;
}

inline std::vector<noise*> live_voices() {
  std::vector<noise*> voices;
  for (voice_node* node = soundroot; node; node = node->next) voices.push_back(node->voice);
  return voices;
}

// The voice of the request queued last at the front.
inline noise* queued_voice() {
  return bgwait.empty() ? nullptr : bgwait.back()->voice;
}

#endif
