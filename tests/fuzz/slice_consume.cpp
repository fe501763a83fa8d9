// Image files: any bytes decoded as a PNG into a slice, quietly (a file that cannot be
// decoded leaves the slice as it was, where the loud form would end on the file screen).
#include <stddef.h>
#include <stdint.h>

#include "fuzz/support/fuzz_file.h"
#include "texture/atlas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("image.png", data, size);
  slice s;
  s.consume(path.c_str(), true);
  // What an atlas page goes through before upload.
  clear_transparent_pixels(&s);
  glow_pixels(&s);
  return 0;
}
