#include "audio/voice.h"

#include <stdlib.h>

#include "audio/mixer.h"
#include "shell/platform.h"

voice_handle noise::hold() {
  if (!stop_flag) stop_flag = std::make_shared<std::atomic<bool>>(false);
  return voice_handle(stop_flag);
}

double sqtone::sample() {
  int r = remaining;
  if (r <= 0) return 0.0;
  int k = (length - r) % (2 * half_period);
  int s = half_period > k ? -1 : 1;
  remaining = r - 1;
  return (double)r / length * s * amp;
}

sqtone* sqtone::clone(unsigned f) {
  return new sqtone((int)(f | (unsigned)flags), length, half_period, amp);
}

double slidetone::sample() {
  int r = remaining;
  if (r <= 0) return 0.0;
  if (next_flip <= tapping) {
    sign = -sign;
    next_flip = tapping + period;
    // The half wave just begun keeps the old period; a change applies from the next.
    if (hold <= 0) {
      int k = flips;
      flips = k + 1;
      if (k % every == 0) period += delta;
    }
  }
  int h = hold;
  hold = h - 1;
  double v = sign * ((double)r / length) * amp;
  if (h - 1 > 0)
    hold = h - 2;  // held: neither fades nor ends yet
  else
    remaining = r - 1;
  return v;
}

slidetone* slidetone::clone(unsigned f) {
  return new slidetone((int)(f | (unsigned)flags), length, period, hold, every, delta, amp);
}

void fluttertone::to(double& acc) {
  double v = 0.0;
  if (!mute) {
    int k = counter % (2 * half_period);
    v = (half_period > k ? -1 : 1) * amp;
  }
  counter += 1;
  acc += v;
}

fluttertone* fluttertone::clone(unsigned f) {
  fluttertone* c = new fluttertone((int)(f | (unsigned)flags), length, x, amp);
  c->half_period = half_period;
  return c;
}

notone::notone(int flags, int length, int step, int next_step, double amp)
    : noise(flags, length), next_step(next_step), step(step), amp(amp) {
  stairstep();
}

void notone::stairstep() {
  level = (random() / random_top) * 2 - 1;
}

double notone::sample() {
  int r = remaining;
  if (r <= 0) return 0.0;
  if (r == next_step) {
    next_step = r - step;
    stairstep();
  }
  remaining = r - 1;
  return (double)r / length * level * amp;
}

notone* notone::clone(unsigned f) {
  return new notone((int)(f | (unsigned)flags), length, step, length - step, amp);
}
