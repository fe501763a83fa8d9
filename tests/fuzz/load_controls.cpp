// The controls file: any bytes as "controls.obj" in the working directory, with one
// joystick plugged in so that a file naming it takes the joystick path.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "fuzz/support/fuzz_file.h"
#include "game/controls.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (chdir(fuzz_dir().c_str()) != 0) {
    perror("chdir");
    abort();
  }
  joysticks_by_name["pad"] = 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_file(controls_file_name, data, size);
  for (int p = 0; p < 2; p++) {
    defaults[p] = file_defaults[p] = control_record();
    file_jnames[p].clear();
  }
  load_controls();
  return 0;
}
