// Voices: synthesised sounds, each adding its next output sample to the mixer's sum.
#ifndef VELL_VOICE_H
#define VELL_VOICE_H

#include <atomic>
#include <memory>

#include <stdint.h>

// A holder's grip on a voice it has handed to the mixer. The mixer may delete the voice
// at any buffer (it ran out, or every sound was killed), so the grip never points at
// the voice: it shares a flag with it that the mixer reads once per buffer.
class voice_handle {
 public:
  voice_handle() {}
  explicit voice_handle(std::shared_ptr<std::atomic<bool>> flag) : flag(std::move(flag)) {}
  // The mixer ends the voice at its next buffer; harmless once the voice is gone.
  void stop() {
    if (flag) flag->store(true, std::memory_order_relaxed);
  }
  bool holds() const { return flag != nullptr; }

 private:
  std::shared_ptr<std::atomic<bool>> flag;
};

class noise {
 public:
  int flags;      // the creator's word, carried along and never interpreted
  int remaining;  // samples left; the mixer deletes the voice once it is below 1
  int length;     // total samples; a fading voice plays at remaining / length
  // Set only by hold(), before hand-over; the mixer reads it once per buffer.
  std::shared_ptr<std::atomic<bool>> stop_flag;

  noise(int flags, int length) : flags(flags), remaining(length), length(length) {}
  virtual void to(double& acc) = 0;
  virtual void boundary(int) {}
  virtual noise* clone(unsigned flags) = 0;
  virtual ~noise() {}
  // The mixer's block form of to: adds the next samples to acc[0], acc[1], ... up to n
  // of them, and stops after the sample that leaves remaining below 1; clock is the
  // value of tapping at acc[0]. Returns how many samples it added, at least 1 when n is.
  // Each sample is added exactly as to adds it, so a buffer filled voice by voice in
  // list order holds the same sums as one filled sample by sample.
  virtual int fill(double* acc, int n, int64_t clock);
  // Offsets, among the next n samples, at which the voice will draw from random(), in
  // rising order into at (room for n); returns their count. The mixer makes those draws
  // itself, in the order a sample-by-sample walk of the list would, and hands them to
  // the voice before fill.
  virtual int random_draws(int, int*) { return 0; }
  virtual void take_draws(const double*) {}

  // Call on the main thread before the voice is queued; every grip shares one flag.
  voice_handle hold();
};

// Square wave fading linearly to silence; every wave starts with its negative half.
class sqtone : public noise {
 public:
  int half_period;  // samples, at least 1
  double amp;

  sqtone(int flags, int length, int half_period, double amp)
      : noise(flags, length), half_period(half_period), amp(amp) {}
  double sample();
  void to(double& acc) override { acc += sample(); }
  sqtone* clone(unsigned flags) override;
  int fill(double* acc, int n, int64_t clock) override;
};

// Square wave whose half period changes by delta at every every-th flip. It flips on
// the mixer's clock, so it starts with its positive half at its first sample.
class slidetone : public noise {
 public:
  int period;  // current half period in samples
  int hold;    // samples during which the voice does not age
  int every;   // at least 1
  int delta;
  int64_t next_flip = 0;  // value of tapping at the next flip; 64-bit like the clock
  int sign = -1;
  int flips = 0;
  double amp;

  slidetone(int flags, int length, int period, int hold, int every, int delta, double amp)
      : noise(flags, length), period(period), hold(hold), every(every), delta(delta),
        amp(amp) {}
  double sample();
  void to(double& acc) override { acc += sample(); }
  slidetone* clone(unsigned flags) override;
  int fill(double* acc, int n, int64_t clock) override;

 private:
  double sample_at(int64_t clock);
};

// Endless square wave: it never fades nor counts down, so only a stop or a kill ends it.
class fluttertone : public noise {
 public:
  int half_period;  // (int)(x * 100 + 1)
  double amp;
  double x;
  int64_t counter = 0;  // samples produced: 64-bit like the mixer's clocks, for runs of days
  bool mute = false;

  fluttertone(int flags, int length, double x, double amp)
      : noise(flags, length), half_period((int)(x * 100 + 1)), amp(amp), x(x) {}
  void to(double& acc) override;
  fluttertone* clone(unsigned flags) override;
  int fill(double* acc, int n, int64_t clock) override;
};

// Sample-and-hold noise fading linearly: a new random level every step samples.
class notone : public noise {
 public:
  int next_step;  // value of remaining at which the next level is drawn
  int step;
  double amp;
  double level = 0;  // in [-1, 1]

  // Draws the first level at once, from random().
  notone(int flags, int length, int step, int next_step, double amp);
  double sample();
  void to(double& acc) override { acc += sample(); }
  notone* clone(unsigned flags) override;
  void stairstep();
  int fill(double* acc, int n, int64_t clock) override;
  int random_draws(int n, int* at) override;
  void take_draws(const double* levels) override { drawn = levels; }
  // One level from random(), as stairstep draws it.
  static double random_level();

 private:
  const double* drawn = nullptr;  // the levels of the next fill, in the order it needs them
};

#endif
