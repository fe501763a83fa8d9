#include "audio/mixer.h"

pthread_mutex_t audio_mutex = PTHREAD_MUTEX_INITIALIZER;
std::vector<bgaudio*> bgwait;
std::vector<bgaudio*> bgwait_back;
bool killAllSound = false;
voice_node* soundroot = nullptr;
int64_t playing = 0;
int64_t tapping = 0;
FILE* audiolog = nullptr;
std::vector<bgaudio*> bgaudio_loose;

void bgaudio::insert() {
  bgaudio* queued = this;
  if (!transient) {
    // A held request never waits in a queue itself: a transient stand-in carries its
    // voice, so the mixer never reads the holder's request and the holder may stop or
    // delete it whenever it likes.
    if (!voice || holder.holds()) return;  // nothing to start, or started already
    holder = voice->hold();
    queued = new bgaudio{voice, back, true, voice_handle()};
  }
  pthread_mutex_lock(&audio_mutex);
  (queued->back ? bgwait_back : bgwait).push_back(queued);
  pthread_mutex_unlock(&audio_mutex);
}

void bgaudio::stop() {
  if (!voice) return;
  if (holder.holds())
    holder.stop();  // the mixer owns the voice now and may already have deleted it
  else
    delete voice;  // never handed over: nobody else has it
  voice = nullptr;
}

void bgaudio_reset() {
  for (bgaudio* request : bgaudio_loose) request->stop();
  bgaudio_loose.clear();
}

void audio_init() {}

void audio_kill_all() {
  pthread_mutex_lock(&audio_mutex);
  killAllSound = true;
  pthread_mutex_unlock(&audio_mutex);
}

static void free_live_list() {
  while (voice_node* node = soundroot) {
    soundroot = node->next;
    delete node->voice;
    delete node;
  }
}

void audio_callback(void*, uint8_t* buffer, int length_in_bytes) {
  int n = length_in_bytes / 2;

  pthread_mutex_lock(&audio_mutex);
  // Requests queued together enter the front in reverse order, the last one first.
  for (bgaudio* request : bgwait) {
    if (request->voice) soundroot = new voice_node{request->voice, soundroot, playing};
    if (request->transient) delete request;
  }
  bgwait.clear();
  voice_node** tail = &soundroot;
  while (*tail) tail = &(*tail)->next;
  for (bgaudio* request : bgwait_back) {
    if (request->voice) {
      *tail = new voice_node{request->voice, nullptr, playing};
      tail = &(*tail)->next;
    }
    if (request->transient) delete request;
  }
  bgwait_back.clear();
  if (killAllSound) {
    free_live_list();
    killAllSound = false;
  }
  pthread_mutex_unlock(&audio_mutex);

  for (voice_node* node = soundroot; node; node = node->next) {
    noise* voice = node->voice;
    // A stopped voice ends after its next sample, as if its count had run out.
    if (voice->stop_flag && voice->stop_flag->load(std::memory_order_relaxed))
      voice->remaining = 0;
    voice->boundary(n / 2);
  }

  int16_t* out = reinterpret_cast<int16_t*>(buffer);
  for (int i = 0; i < n; i++) {
    double acc = 0.0;
    voice_node** link = &soundroot;
    while (voice_node* node = *link) {
      if (node->start <= playing) {
        node->voice->to(acc);
        if (node->voice->remaining < 1) {
          *link = node->next;
          delete node->voice;
          delete node;
          continue;
        }
      }
      link = &node->next;
    }
    playing += 1;
    if (acc < -1.0) acc = -1.0;
    if (acc > 1.0) acc = 1.0;
    out[i] = (int16_t)(int)(32767.0 * acc);
    tapping += 1;
  }

  if (audiolog) fwrite(buffer, 2, n, audiolog);
}

void audio_reset() {
  pthread_mutex_lock(&audio_mutex);
  for (std::vector<bgaudio*>* queue : {&bgwait, &bgwait_back}) {
    for (bgaudio* request : *queue) {
      delete request->voice;
      if (request->transient) delete request;
    }
    queue->clear();
  }
  killAllSound = false;
  pthread_mutex_unlock(&audio_mutex);
  free_live_list();
  playing = 0;
  tapping = 0;
}
