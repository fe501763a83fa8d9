#include "audio/mixer.h"

#include <utility>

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
  // Dropping the newest keeps this O(1) and never cuts a sound already waiting. The
  // holder's grip stays valid: it only shares the voice's stop flag.
  bool full = bgwait.size() + bgwait_back.size() >= (size_t)audio_max_voices;
  if (!full) (queued->back ? bgwait_back : bgwait).push_back(queued);
  pthread_mutex_unlock(&audio_mutex);
  if (full) {
    delete queued->voice;
    delete queued;  // may be this: a transient request is not touched again
  }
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

// Samples mixed at a time: each voice fills a whole block before the next voice starts,
// so the list is walked once per block rather than once per sample.
static const int mix_block = 256;

// The levels the noise voices draw from random() in the block being mixed, and where
// they fall: every draw happens in the order a walk sample by sample, each sample in
// list order, would make it, so the shared generator gives each voice the same numbers.
static std::vector<int> draw_at;        // sample offset of each draw, voice by voice
static std::vector<double> draw_level;  // its level, at the same index
static std::vector<int> draws_per_sample;
static std::vector<int> draw_order;  // draw indices, sample by sample
static std::vector<std::pair<noise*, int>> drawing;  // voice and its first draw index

// The first sample of the block at which the node's voice plays.
static int block_offset(const voice_node* node, int m) {
  int64_t offset = node->start - playing;
  if (offset < 0) return 0;
  return offset < m ? (int)offset : m;
}

static void draw_levels(int m) {
  draw_at.clear();
  drawing.clear();
  for (voice_node* node = soundroot; node; node = node->next) {
    int offset = block_offset(node, m);
    if (offset == m) continue;
    int at[mix_block];
    int count = node->voice->random_draws(m - offset, at);
    if (count == 0) continue;
    drawing.push_back({node->voice, (int)draw_at.size()});
    for (int k = 0; k < count; k++) draw_at.push_back(at[k] + offset);
  }
  if (drawing.empty()) return;
  // A stable counting sort by sample keeps list order within each sample.
  draws_per_sample.assign(m + 1, 0);
  for (int at : draw_at) draws_per_sample[at + 1]++;
  for (int i = 0; i < m; i++) draws_per_sample[i + 1] += draws_per_sample[i];
  draw_order.resize(draw_at.size());
  for (size_t k = 0; k < draw_at.size(); k++) draw_order[draws_per_sample[draw_at[k]]++] = (int)k;
  draw_level.resize(draw_at.size());
  for (int k : draw_order) draw_level[k] = notone::random_level();
  for (const std::pair<noise*, int>& voice : drawing)
    voice.first->take_draws(draw_level.data() + voice.second);
}

// Mixes the next m samples (at most mix_block) into out.
static void mix_block_into(int16_t* out, int m) {
  double acc[mix_block];
  for (int i = 0; i < m; i++) acc[i] = 0.0;
  draw_levels(m);
  voice_node** link = &soundroot;
  while (voice_node* node = *link) {
    int offset = block_offset(node, m);
    if (offset < m) {
      node->voice->fill(acc + offset, m - offset, tapping + offset);
      if (node->voice->remaining < 1) {
        *link = node->next;
        delete node->voice;
        delete node;
        continue;
      }
    }
    link = &node->next;
  }
  for (int i = 0; i < m; i++) {
    double a = acc[i];
    if (a < -1.0) a = -1.0;
    if (a > 1.0) a = 1.0;
    out[i] = (int16_t)(int)(32767.0 * a);
  }
  playing += m;
  tapping += m;
}

// Whether a queued voice may join a live list that already holds live voices; one that
// may not is deleted. The newest are dropped rather than the oldest cut: no search, and
// no sound stops part way.
static bool admit(noise* voice, int live) {
  if (live < audio_max_voices) return true;
  delete voice;
  return false;
}

void audio_buffer_start(int n) {
  pthread_mutex_lock(&audio_mutex);
  // Counted here rather than kept, so that nothing else that links or unlinks nodes
  // has to keep a count right.
  int live = 0;
  voice_node** tail = &soundroot;
  for (; *tail; tail = &(*tail)->next) live++;
  // Requests queued together enter the front in reverse order, the last one first.
  for (bgaudio* request : bgwait) {
    if (request->voice && admit(request->voice, live)) {
      soundroot = new voice_node{request->voice, soundroot, playing};
      if (live++ == 0) tail = &soundroot->next;  // the first node in is the last
    }
    if (request->transient) delete request;
  }
  bgwait.clear();
  for (bgaudio* request : bgwait_back) {
    if (request->voice && admit(request->voice, live)) {
      *tail = new voice_node{request->voice, nullptr, playing};
      tail = &(*tail)->next;
      live++;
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
}

void audio_callback(void*, uint8_t* buffer, int length_in_bytes) {
  int n = length_in_bytes / 2;
  audio_buffer_start(n);

  int16_t* out = reinterpret_cast<int16_t*>(buffer);
  for (int from = 0; from < n; from += mix_block) {
    int m = n - from < mix_block ? n - from : mix_block;
    mix_block_into(out + from, m);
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
