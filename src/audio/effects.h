// Sound effects: each builds one voice with fixed parameters and queues it for the
// next output buffer (main thread).
#ifndef VELL_EFFECTS_H
#define VELL_EFFECTS_H

#include "audio/voice.h"

// Fading square wave of the given half period in samples (100: 220.5 Hz), 10000 samples.
void am_hit(int half_period);
// am_pickup to am_flutter: the game never calls them.
// Rising chirp: a 40-sample half wave, then 20.
void am_pickup(int f);
// Falling tone: each half wave one sample longer than the last, from 320.
void am_drop(int f);
// Short burst of noise, a new level every 50 samples.
void am_drop2(int f);
// Falling tone from the given half period, one sample longer every fourth flip.
void am_pskew(int f, int period);
// Burst of noise with a random step of 1 to 30 samples.
void am_kash(int f);
// The voice of am_kash, not queued.
notone* get_kash(int f);
// Endless square wave of half period (int)(x * 100 + 1); the handle stops it.
voice_handle am_flutter(double x);

#endif
