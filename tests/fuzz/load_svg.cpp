// Level files: any bytes read as a level into a fresh world, on a 1024 x 768 "window".
#include <stddef.h>
#include <stdint.h>

#include "fuzz/support/fuzz_file.h"
#include "game/level.h"
#include "game/world.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  surfacew = 1024;
  surfaceh = 768;
  aspect = 0.75;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("level.svg", data, size);
  appendLevel(0);
  delete load_svg(path, &spaces[0]);
  free_worlds();
  return 0;
}
