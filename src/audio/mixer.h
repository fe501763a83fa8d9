// The mixer: SDL's audio callback, the start queues that hand voices to it and the
// request that silences every sound.
#ifndef VELL_MIXER_H
#define VELL_MIXER_H

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <vector>

#include "audio/voice.h"
#include "shell/hooks.h"

// A start request. A transient one is deleted by the mixer once it has taken the voice;
// a long-lived one stays with its holder, who may stop its voice later.
struct bgaudio {
  noise* voice;  // null after stop
  bool back;     // start at the tail of the live list instead of the front
  bool transient;
  voice_handle holder;  // a long-lived request's grip, taken by insert

  // Queues the voice for the next buffer (main thread). With audio_max_voices requests
  // already waiting the voice is deleted instead, and so is a transient request; a
  // long-lived one counts as started, its voice as ended at once.
  void insert();
  // Ends the voice at the mixer's next buffer, without touching it once handed over.
  void stop();
};

struct voice_node {
  noise* voice;
  voice_node* next;
  int64_t start;  // playing when the voice went live; it is mixed from that sample on
};

// Most voices live at once, and most requests waiting in both queues together: the
// mixer sums 1024 voices well inside one buffer's time. Past it new ones go unheard.
const int audio_max_voices = 1024;

// The one audio lock; it guards bgwait, bgwait_back and killAllSound only.
extern pthread_mutex_t audio_mutex;
extern std::vector<bgaudio*> bgwait;       // voices that start at the front of the list
extern std::vector<bgaudio*> bgwait_back;  // voices that start at its tail
extern bool killAllSound;                  // drop every sound at the next buffer

// Audio thread only.
extern voice_node* soundroot;  // the live voices, mixed in list order
// Output samples since start. 64-bit: a 32-bit count runs out after 13.5 hours.
extern int64_t playing;
extern int64_t tapping;  // the same count, the clock of the sliding voices
extern FILE* audiolog;   // when set, every finished buffer is appended to it

// Audio thread, before mixing a buffer of n samples: takes both start queues into the
// live list, deleting the voices that find it holding audio_max_voices, and honours the
// kill request, under audio_mutex, then ends the voices whose holders stopped them and
// tells each voice where the buffer's middle falls.
void audio_buffer_start(int n);

// Long-lived requests that bgaudio_reset stops (main thread). The game never calls
// bgaudio_reset.
extern std::vector<bgaudio*> bgaudio_loose;
void bgaudio_reset();

// Raises the kill request: every sound playing or queued so far is dropped at the next
// buffer (main thread).
void audio_kill_all();

// Frees every queued and live voice and sets the clocks back to 0. For tests, only
// while no callback can run: the game never calls it.
void audio_reset();

#endif
