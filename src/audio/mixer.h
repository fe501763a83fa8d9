// The audio callback that fills SDL's stream.
#ifndef VELL_MIXER_H
#define VELL_MIXER_H

#include <stdint.h>

void audio_init();
void audio_callback(void* userdata, uint8_t* stream, int len);

#endif
