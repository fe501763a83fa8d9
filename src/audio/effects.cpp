/*
 * Each effect allocates a voice, and start wraps it in a bgaudio node and inserts it for the
 * mixer; nothing here frees either one.
 */
#include "audio/effects.h"

#include <stdlib.h>

#include "audio/mixer.h"
#include "shell/platform.h"

static void start(noise* voice) {
  (new bgaudio{voice, false, true, voice_handle()})->insert();
}

void am_hit(int half_period) {
  start(new sqtone(3, 10000, half_period, 0.1));
}

void am_pickup(int f) {
  start(new slidetone(f, 10000, 40, 0, 2205, -20, 0.1));
}

void am_drop(int f) {
  start(new slidetone(f, 10000, 320, 0, 1, 1, 0.1));
}

void am_pskew(int f, int period) {
  start(new slidetone(f, 10000, period, 0, 4, 1, 0.1));
}

void am_drop2(int f) {
  start(new notone(f, 2500, 50, 2450, 0.1));
}

notone* get_kash(int f) {
  int step = (int)(random() / random_top * 30 + 1);  // drawn before the first level
  // The first new level is due one step in: a step of 20 sets it at 4980 samples remaining.
  return new notone(f, 5000, step, 5000 - step, 0.1);
}

void am_kash(int f) {
  start(get_kash(f));
}

voice_handle am_flutter(double x) {
  fluttertone* voice = new fluttertone(3, 1, x, 0.05);
  // Taken before start, because once queued the voice is within the mixer's reach.
  voice_handle handle = voice->hold();
  start(voice);
  return handle;
}
