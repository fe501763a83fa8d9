// Packed colours: four bytes R, G, B, A in memory, written as 0xAABBGGRR constants.
#ifndef VELL_COLOR_H
#define VELL_COLOR_H

#include <math.h>
#include <stdint.h>
#include <string.h>

// A component times 255 in single precision, truncated toward zero, low 8 bits kept:
// no clamping, so 1.5 gives 126 and -0.1 gives 231. From 2^31 up a float is a multiple
// of 256, so its low bits are 0; so are those of NaN and the infinities, which have none
// (and whose conversion to an integer would be undefined).
inline uint8_t colorByte(float f) {
  float v = f * 255.0f;
  if (!(fabsf(v) < 2147483648.0f)) return 0;
  return (uint8_t)(int32_t)v;
}

inline uint32_t packColor(float r, float g, float b, float a) {
  const uint8_t bytes[4] = {colorByte(r), colorByte(g), colorByte(b), colorByte(a)};
  uint32_t packed;
  memcpy(&packed, bytes, 4);
  return packed;
}

#endif
