#include "audio/voice.h"

#include <stdlib.h>

#include "audio/mixer.h"
#include "shell/platform.h"

voice_handle noise::hold() {
  if (!stop_flag) stop_flag = std::make_shared<std::atomic<bool>>(false);
  return voice_handle(stop_flag);
}

int noise::fill(double* acc, int n, int64_t) {
  int i = 0;
  while (i < n) {
    to(acc[i++]);
    if (remaining < 1) break;
  }
  return i;
}

double sqtone::sample() {
  int r = remaining;
  if (r <= 0) return 0.0;
  int k = (length - r) % (2 * half_period);
  int s = half_period > k ? -1 : 1;
  remaining = r - 1;
  return (double)r / length * s * amp;
}

int sqtone::fill(double* acc, int n, int64_t) {
  int r = remaining;
  if (r <= 0) {
    acc[0] += 0.0;
    return 1;
  }
  // How many samples it plays is known before the loop, so the loop tests only its own
  // end; the members are read into locals, since every store into acc could otherwise
  // change amp.
  const int m = r < n ? r : n;
  const int half = half_period, wave = 2 * half, len = length;
  const double a = amp;
  // The phase. While remaining is above length it is negative, as sample's modulo is
  // then at most 0: the first half plays, and counting up it meets 0 where sample's does.
  int k = len - r;
  if (k > 0) k %= wave;
  for (int i = 0; i < m; i++) {
    int s = half > k ? -1 : 1;
    acc[i] += (double)r / len * s * a;
    r -= 1;
    if (++k == wave) k = 0;
  }
  remaining = r;
  return m;
}

sqtone* sqtone::clone(unsigned f) {
  return new sqtone((int)(f | (unsigned)flags), length, half_period, amp);
}

double slidetone::sample() {
  return sample_at(tapping);
}

int slidetone::fill(double* acc, int n, int64_t clock) {
  int i = 0;
  if (hold > 0) {
    // Held: the rare path, sample by sample.
    while (i < n) {
      acc[i] += sample_at(clock + i);
      i++;
      if (remaining < 1) break;
    }
    return i;
  }
  // Never held again, so every sample ages the voice and every flip counts.
  int r = remaining, s = sign, p = period, f = flips;
  int64_t flip = next_flip;
  const int len = length;
  const double a = amp;
  int aged = 0;
  while (i < n) {
    if (r <= 0) {
      acc[i++] += 0.0;
      break;
    }
    if (flip <= clock + i) {
      s = -s;
      flip = clock + i + p;
      if (f++ % every == 0) p += delta;
    }
    acc[i++] += s * ((double)r / len) * a;
    r -= 1;
    aged++;
    if (r < 1) break;
  }
  remaining = r;
  sign = s;
  period = p;
  flips = f;
  next_flip = flip;
  hold -= aged;
  return i;
}

double slidetone::sample_at(int64_t clock) {
  int r = remaining;
  if (r <= 0) return 0.0;
  if (next_flip <= clock) {
    sign = -sign;
    next_flip = clock + period;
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
    int k = (int)(counter % (2 * half_period));
    v = (half_period > k ? -1 : 1) * amp;
  }
  counter += 1;
  acc += v;
}

int fluttertone::fill(double* acc, int n, int64_t) {
  // Never fades, so it runs to the end of the block unless it was stopped.
  const int m = remaining < 1 && n > 1 ? 1 : n;
  const int half = half_period, wave = 2 * half;
  int k = (int)(counter % wave);
  counter += m;
  if (mute) {
    for (int i = 0; i < m; i++) acc[i] += 0.0;
    return m;
  }
  const double a = amp;  // a local, since every store into acc could otherwise change amp
  for (int i = 0; i < m; i++) {
    acc[i] += (half > k ? -1 : 1) * a;
    if (++k == wave) k = 0;
  }
  return m;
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

double notone::random_level() {
  return (random() / random_top) * 2 - 1;
}

void notone::stairstep() {
  level = random_level();
}

int notone::random_draws(int n, int* at) {
  // remaining falls by one per sample, next_step by step per draw, and a draw happens
  // where the two meet while the voice still plays.
  int count = 0;
  int64_t next = next_step;
  while (next >= 1 && remaining - next >= 0 && remaining - next < n) {
    at[count++] = (int)(remaining - next);
    if (step <= 0) break;  // the count has passed the next draw for good
    next -= step;
  }
  return count;
}

int notone::fill(double* acc, int n, int64_t) {
  int r = remaining;
  if (r <= 0) {
    acc[0] += 0.0;
    return 1;
  }
  // Sample i plays the count r - i; the voice ends after the count 1, and between two
  // draws the level stays.
  const int len = length, end = r < n ? r : n;
  const double a = amp;
  double l = level;
  int next = next_step;
  int i = 0;
  while (i < end) {
    int64_t draw = (int64_t)r - next;  // where the count meets the next draw
    int until = next >= 1 && draw >= i && draw < end ? (int)draw : end;
    for (; i < until; i++) acc[i] += (double)(r - i) / len * l * a;
    if (i < end) {
      next = r - i - step;
      l = *drawn++;
      acc[i] += (double)(r - i) / len * l * a;
      i++;
    }
  }
  remaining = r - end;
  next_step = next;
  level = l;
  return end;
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
