// Level files: any bytes as the level file of mode 0 in the working directory, read,
// checked and built into the world through the level builder as a match start builds it
// (the built-in level stands in for a file that is refused), then turned once into the
// frame's quads, as the display does. play_svg plays a match on the same inputs.
#include <stddef.h>
#include <stdint.h>

#include "fuzz/support/fuzz_level.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_level_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_level_build(data, size);
  fuzz_level_fill_piles();
  fuzz_level_end();
  return 0;
}
