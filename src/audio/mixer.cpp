#include "audio/mixer.h"

#include <string.h>

void audio_init() {}

// Silence until the mixer exists.
void audio_callback(void*, uint8_t* stream, int len) {
  memset(stream, 0, len);
}
