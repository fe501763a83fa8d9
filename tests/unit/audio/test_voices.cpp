/*
 * Steps single voices without the callback and compares every sample with a formula for its kind:
 * square, sliding, noise and flutter. play() does the mixer's part, calling to() and advancing the
 * global clocks, and half_waves() turns the samples into run lengths from which the pitch is
 * checked. Voices made by the am_ functions are fetched from the queue, where they stay until a
 * reset frees them; the tests outside the fixture own their voices and never queue them.
 */
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "audio/effects.h"
#include "support.h"

namespace {

// What one call of play() heard; ended_after stays -1 when the voice was still running at the
// limit.
struct played {
  std::vector<double> samples;
  int ended_after = -1;  // samples produced when remaining fell below 1
};

// Steps a voice the way the mixer does: one to() per sample, then the clocks advance.
played play(noise* voice, int max) {
  played p;
  for (int i = 0; i < max; i++) {
    // to() adds to the sum it is given, so starting from zero leaves just this voice's sample.
    double acc = 0.0;
    voice->to(acc);
    p.samples.push_back(acc);
    playing++;
    tapping++;
    // Checked after the sample is stored, so the last one counts: a voice of length 10000 ends
    // after 10000. The voice is not freed here, and callers go on reading its fields.
    if (voice->remaining < 1) {
      p.ended_after = i + 1;
      break;
    }
  }
  return p;
}

// Lengths of the runs of equal sign, the last (possibly cut short) included.
std::vector<int> half_waves(const std::vector<double>& samples) {
  std::vector<int> runs;
  for (size_t i = 0; i < samples.size(); i++) {
    // Zero counts as positive. The test for i > 0 comes first because runs is still empty at the
    // first sample. Two negative samples and then a positive one give {2, 1}.
    if (i > 0 && (samples[i] < 0) == (samples[i - 1] < 0))
      runs.back()++;
    else
      runs.push_back(1);
  }
  return runs;
}

// Hands a voice built here to the mixer's queue, so that the reset frees it.
noise* queued(noise* voice) {
  (new bgaudio{voice, false, true, voice_handle()})->insert();
  return voice;
}

}  // namespace

TEST_F(MixerTest, SquareToneWavesAndFade) {
  struct square_case {
    const char* name;
    std::function<void()> start;
    int half_period;
    int flags;
  };
  const square_case cases[] = {
      {"am_hit(100)", [] { am_hit(100); }, 100, 3},
      {"am_hit(200)", [] { am_hit(200); }, 200, 3},
      {"am_hit(400)", [] { am_hit(400); }, 400, 3},
      {"half period 1", [] { queued(new sqtone(5, 10000, 1, 0.1)); }, 1, 5},
  };
  for (const square_case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start();
    sqtone* voice = dynamic_cast<sqtone*>(queued_voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->flags, c.flags);
    played p = play(voice, 20000);
    EXPECT_EQ(p.ended_after, 10000);
    EXPECT_LT(p.samples[0], 0);  // every wave starts with its negative half
    std::vector<int> runs = half_waves(p.samples);
    // Rounded up so that a half wave cut short would count too: 10000 samples make 25 runs at a
    // half period of 400.
    EXPECT_EQ(runs.size(), (size_t)(10000 + c.half_period - 1) / c.half_period);
    for (size_t j = 0; j + 1 < runs.size(); j++) ASSERT_EQ(runs[j], c.half_period) << j;
    // The fade follows the samples still to play: 0.1 at the first, 0.1 / 10000 at the last.
    for (int i = 0; i < 10000; i++)
      ASSERT_EQ(fabs(p.samples[i]), (double)(10000 - i) / 10000 * 0.1) << i;
  }
  // The voices of the loop are spent but still queued; queued_voice() returns the newest, which is
  // this one.
  am_hit(100);
  played hit = play(queued_voice(), 10000);
  EXPECT_DOUBLE_EQ(hit.samples[0], -0.1);
  EXPECT_DOUBLE_EQ(hit.samples[99], -0.1 * 9901 / 10000);
  EXPECT_DOUBLE_EQ(hit.samples[100], 0.099);
}

TEST_F(MixerTest, SlideToneHalfWavesGrowAtFlips) {
  struct slide_case {
    const char* name;
    std::function<void()> start;
    std::function<int(int)> half_wave;  // length of half wave j
    // held is the number of samples by which a hold lengthens the voice beyond its length.
    int length, held, flags;
  };
  // For am_pskew the integer division makes the half waves 50, then four of 51, then four of 52,
  // so the period grows at every fourth flip.
  const slide_case cases[] = {
      {"am_drop", [] { am_drop(6); }, [](int j) { return 320 + j; }, 10000, 0, 6},
      {"am_pickup", [] { am_pickup(7); }, [](int j) { return j == 0 ? 40 : 20; }, 10000, 0, 7},
      {"am_pskew(50)", [] { am_pskew(8, 50); }, [](int j) { return 50 + (j + 3) / 4; }, 10000,
       0, 8},
      // A hold of 5 keeps the voice from ageing for two samples and skips the first
      // flip's change.
      {"hold 5", [] { queued(new slidetone(9, 100, 10, 5, 1, 1, 0.1)); },
       [](int j) { return j <= 1 ? 10 : 9 + j; }, 100, 2, 9},
  };
  for (const slide_case& c : cases) {
    SCOPED_TRACE(c.name);
    tapping = playing = 1000;  // the voice flips on the mixer's clock, from any start
    c.start();
    noise* voice = queued_voice();
    EXPECT_EQ(voice->flags, c.flags);
    played p = play(voice, 20000);
    EXPECT_EQ(p.ended_after, c.length + c.held);
    EXPECT_GT(p.samples[0], 0);  // the first flip comes at the first sample
    std::vector<int> runs = half_waves(p.samples);
    for (size_t j = 0; j + 1 < runs.size(); j++) ASSERT_EQ(runs[j], c.half_wave(j)) << j;
    // The end of the voice may cut the last half wave short, so only an upper limit holds for it.
    EXPECT_LE(runs.back(), c.half_wave(runs.size() - 1));
    for (int i = 0; i < p.ended_after; i++) {
      // With length 100 and held 2, samples 0 to 2 play at the full 0.1, sample 3 at 99/100 of it,
      // and sample 101, the last, at 1/100.
      int r = c.length - std::max(0, i - c.held);
      ASSERT_EQ(fabs(p.samples[i]), (double)r / c.length * 0.1) << i;
    }
  }
}

TEST_F(MixerTest, NoiseLevelsHeldForStep) {
  struct noise_case {
    const char* name;
    unsigned seed;
    std::function<void()> start;
    int length, step;  // step 0: the voice draws it first, from 1 to 30
    int flags;
  };
  const noise_case cases[] = {
      {"am_drop2", 11, [] { am_drop2(4); }, 2500, 50, 4},
      {"am_kash seed 1", 1, [] { am_kash(5); }, 5000, 0, 5},
      {"am_kash seed 2", 2, [] { am_kash(5); }, 5000, 0, 5},
      {"get_kash seed 3", 3, [] { queued(get_kash(6)); }, 5000, 0, 6},
  };
  for (const noise_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The generator is seeded twice alike: first to record the draws, then for the voice to draw
    // the same ones. Nothing else may call random() between the second seeding and the end of
    // play(). The 5100 draws cover the longest need, one for the step and 5000 levels at a step of
    // 1.
    srandom(c.seed);
    std::vector<long> draws(5100);
    for (long& d : draws) d = random();
    srandom(c.seed);
    c.start();
    notone* voice = dynamic_cast<notone*>(queued_voice());
    ASSERT_NE(voice, nullptr);
    int step = c.step ? c.step : (int)(draws[0] / 2147483647.0 * 30 + 1);
    // A voice that draws its own step has used up draw 0, so its levels begin at draw 1.
    size_t first_level = c.step ? 0 : 1;
    EXPECT_EQ(voice->step, step);
    // The count of samples left when the second level begins: 2500 - 50 = 2450 for am_drop2.
    EXPECT_EQ(voice->next_step, c.length - step);
    EXPECT_EQ(voice->flags, c.flags);
    played p = play(voice, 20000);
    ASSERT_EQ(p.ended_after, c.length);
    for (int i = 0; i < c.length; i++) {
      // Maps a draw from 0 to 2^31 - 1 onto -1 to 1. With a step of 50, samples 0 to 49 share one
      // draw and sample 50 takes the next.
      double level = draws[first_level + i / step] / 2147483647.0 * 2 - 1;
      ASSERT_EQ(p.samples[i], (double)(c.length - i) / c.length * level * 0.1) << i;
    }
  }
}

TEST_F(MixerTest, FlutterIsEndlessSquareWave) {
  struct flutter_case {
    double x;
    int half_period;
  };
  // The half periods fit x * 100 + 1 cut to a whole number: 0.013 gives 2.3 and so 2.
  const flutter_case cases[] = {{0.0, 1}, {0.5, 51}, {0.013, 2}};
  for (const flutter_case& c : cases) {
    SCOPED_TRACE(c.x);
    voice_handle handle = am_flutter(c.x);
    EXPECT_TRUE(handle.holds());
    fluttertone* voice = dynamic_cast<fluttertone*>(queued_voice());
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->half_period, c.half_period);
    EXPECT_EQ(voice->flags, 3);
    played p = play(voice, 5000);
    EXPECT_EQ(p.ended_after, -1);
    // The count never falls below 1, so the mixer's check for a finished voice does not end a
    // flutter.
    EXPECT_EQ(voice->remaining, 1);
    EXPECT_EQ(p.samples[0], -0.05);
    for (double s : p.samples) ASSERT_EQ(fabs(s), 0.05);
    std::vector<int> runs = half_waves(p.samples);
    for (size_t j = 0; j + 1 < runs.size(); j++) ASSERT_EQ(runs[j], c.half_period) << j;

    // Muted for a whole wave, it adds nothing but keeps its phase.
    std::vector<double> wave = play(voice, 2 * c.half_period).samples;
    // The 5000 samples above may have stopped in mid wave, but a whole wave always leads back to
    // the same phase. If the counter stood still while muted, a shorter silence would break the
    // comparison, so keep any change here to whole waves.
    voice->mute = true;
    played quiet = play(voice, 2 * c.half_period);
    for (double s : quiet.samples) ASSERT_EQ(s, 0.0);
    voice->mute = false;
    EXPECT_EQ(play(voice, 2 * c.half_period).samples, wave);
    audio_reset();
  }
}

// About 13.5 hours in, the count of samples passes 2^31: sample by sample and by block,
// the wave goes on in step.
TEST(Voices, FlutterKeepsItsWavePastTwoToThe31Samples) {
  // Widened before the shift, as 1 << 31 does not fit an int. Five samples fall before 2^31 and
  // five from it on.
  const int64_t start = ((int64_t)1 << 31) - 5;
  fluttertone by_sample(3, 1, 0.5, 0.05), by_block(3, 1, 0.5, 0.05);
  by_sample.counter = by_block.counter = start;
  double block[10] = {};
  ASSERT_EQ(by_block.fill(block, 10, 0), 10);
  for (int i = 0; i < 10; i++) {
    double acc = 0;
    by_sample.to(acc);
    // A wave is 2 * 51 = 102 samples, negative in its first half. The start count leaves 21 when
    // divided by 102, so these ten samples lie at 21 to 30, in the negative half.
    double expected = ((start + i) % 102 < 51 ? -1 : 1) * 0.05;
    EXPECT_EQ(acc, expected) << i;
    EXPECT_EQ(block[i], expected) << i;
  }
  EXPECT_EQ(by_sample.counter, start + 10);
  EXPECT_EQ(by_block.counter, start + 10);
}

TEST(Voices, CloneCopiesParametersAndRestarts) {
  struct clone_case {
    const char* name;
    std::function<noise*()> make;
    std::function<noise*(noise*)> like_clone;  // a fresh voice the clone must equal
  };
  const clone_case cases[] = {
      {"sqtone", [] { return new sqtone(1, 3000, 7, 0.2); },
       [](noise*) { return new sqtone(1, 3000, 7, 0.2); }},
      {"slidetone", [] { return new slidetone(1, 3000, 30, 0, 1, 2, 0.2); },
       [](noise* n) {
         slidetone* p = static_cast<slidetone*>(n);  // its current period and hold
         return new slidetone(1, 3000, p->period, p->hold, 1, 2, 0.2);
       }},
      {"fluttertone", [] { return new fluttertone(1, 1, 0.25, 0.2); },
       [](noise*) { return new fluttertone(1, 1, 0.25, 0.2); }},
      {"notone", [] { return new notone(1, 3000, 9, 2991, 0.2); },
       [](noise*) { return new notone(1, 3000, 9, 2991, 0.2); }},
  };
  for (const clone_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<noise> original(c.make());
    // Ages the original without ending it, so a clone that took over its remaining count or place
    // in the wave would differ from a fresh voice.
    play(original.get(), 777);
    int64_t clock = tapping;
    srandom(9);  // the noise draws the same levels for both
    std::unique_ptr<noise> copy(original->clone(0x30));
    // The argument joins the original's flags: 1 and 0x30 give 0x31.
    EXPECT_EQ(copy->flags, 0x31);
    EXPECT_EQ(copy->remaining, copy->length);
    played a = play(copy.get(), 4000);
    // Slide tones flip by this clock and play() has moved it on, so it goes back for the second
    // voice to start at the same moment as the clone.
    tapping = clock;
    srandom(9);
    // Built after the clone has played, which works because the original has not been stepped
    // since and still has the period and hold the clone took.
    std::unique_ptr<noise> fresh(c.like_clone(original.get()));
    played b = play(fresh.get(), 4000);
    EXPECT_EQ(a.samples, b.samples);
  }
  slidetone slide(0, 3000, 30, 0, 1, 2, 0.2);
  play(&slide, 1000);
  std::unique_ptr<slidetone> later(slide.clone(0));
  // The clone keeps the period the slide has grown to, while its flip time, sign and flip count
  // begin anew.
  EXPECT_GT(later->period, 30);
  EXPECT_EQ(later->next_flip, 0);
  EXPECT_EQ(later->sign, -1);
  EXPECT_EQ(later->flips, 0);
}
