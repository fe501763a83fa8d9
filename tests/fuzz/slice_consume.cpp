// Image files: any bytes decoded as a PNG into a slice, quietly (a file that cannot be
// decoded leaves the slice as it was, where the loud form would end on the file screen),
// then the pixel passes an atlas page goes through before upload.
//
// The decoder is the system's build, which gives the fuzzer no coverage to steer by, and
// it checks every chunk's CRC first: each mutation has its CRCs set right again, so that
// changed headers, palettes and image data get past that check.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/support/fuzz_file.h"
#include "texture/atlas.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {
uint32_t crc32(const uint8_t* p, size_t n) {
  static uint32_t table[256];
  if (!table[1])
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

uint32_t be32(const uint8_t* p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// Chunks after the 8-byte signature: length, type, data, CRC of type and data.
void fix_crcs(uint8_t* data, size_t size) {
  size_t at = 8;
  while (at + 12 <= size) {
    uint32_t length = be32(data + at);
    if (length > size - at - 12) return;
    uint32_t crc = crc32(data + at + 4, 4 + (size_t)length);
    uint8_t* out = data + at + 8 + length;
    for (int i = 0; i < 4; i++) out[i] = (uint8_t)(crc >> (24 - 8 * i));
    at += 12 + (size_t)length;
  }
}
}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned int) {
  size = LLVMFuzzerMutate(data, size, max_size);
  fix_crcs(data, size);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("image.png", data, size);
  slice s;
  s.consume(path.c_str(), true);
  clear_transparent_pixels(&s);
  glow_pixels(&s);
  return 0;
}
