#include <atomic>
#include <thread>

#include "audio/effects.h"
#include "support.h"

// The main thread starts, stops and kills sounds while another thread runs the
// callback, as SDL's audio thread does. Run under ThreadSanitizer, these find any
// access to shared state outside the lock or the stop flags.

namespace {

class callback_thread {
 public:
  callback_thread() : thread([this] {
      while (!done.load()) {
        mix();
        int live = (int)live_voices().size();  // on the audio thread, which owns the list
        if (live > most_live.load()) most_live.store(live);
        buffers.fetch_add(1);
      }
    }) {}
  ~callback_thread() {
    done.store(true);
    thread.join();
  }
  // Waits until the callback has run n more buffers.
  void wait(int n) {
    int target = buffers.load() + n;
    while (buffers.load() < target) std::this_thread::yield();
  }
  // The most voices left live after any buffer; declared before the thread that sets it.
  std::atomic<int> most_live{0};

 private:
  std::atomic<bool> done{false};
  std::atomic<int> buffers{0};
  std::thread thread;
};

}  // namespace

TEST_F(MixerTest, InsertAndKillAgainstRunningCallback) {
  {
    callback_thread audio;
    for (int k = 0; k < 3000; k++) {
      am_hit(100 + k % 3 * 100);
      if (k % 7 == 0) (new bgaudio{new sqtone(0, 500, 5, 0.1), true, true, voice_handle()})->insert();
      if (k % 500 == 499) audio_kill_all();
      if (k % 50 == 0) audio.wait(1);
    }
    audio_kill_all();
    audio.wait(2);  // one buffer may have started before the request
  }
  EXPECT_EQ(soundroot, nullptr);
  EXPECT_TRUE(bgwait.empty());
  EXPECT_TRUE(bgwait_back.empty());
}

TEST_F(MixerTest, StopHandOverAgainstRunningCallback) {
  {
    callback_thread audio;
    for (int k = 0; k < 300; k++) {
      voice_handle flutter = am_flutter(k % 10 * 0.1);
      bgaudio* held = new bgaudio{new sqtone(0, 50 + k % 5 * 400, 7, 0.1), k % 2 == 0, false,
                                  voice_handle()};
      held->insert();
      if (k % 3 == 0) audio.wait(1);
      if (k % 40 == 0) audio_kill_all();
      flutter.stop();
      held->stop();  // its voice may be live, already freed, or not yet taken
      delete held;
    }
    audio.wait(3);  // every stop seen, every stopped voice gone
  }
  EXPECT_EQ(soundroot, nullptr);
}

TEST_F(MixerTest, FloodAgainstRunningCallbackStaysBounded) {
  int most_live;
  {
    callback_thread audio;
    for (int k = 0; k < 40 * audio_max_voices; k++) {
      am_hit(100 + k % 3 * 100);
      if (k % 5 == 0) {
        bgaudio* held = new bgaudio{new sqtone(0, 3000, 7, 0.1), k % 2 == 0, false,
                                    voice_handle()};
        held->insert();  // queued, taken, or dropped in either place
        held->stop();
        delete held;
      }
    }
    audio.wait(2);
    most_live = audio.most_live.load();
    audio_kill_all();
    audio.wait(2);
  }
  EXPECT_GT(most_live, 0);
  EXPECT_LE(most_live, audio_max_voices);
  EXPECT_EQ(soundroot, nullptr);
  EXPECT_TRUE(bgwait.empty());
  EXPECT_TRUE(bgwait_back.empty());
}
