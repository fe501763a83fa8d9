// The controls file: any bytes as "controls.obj" in the working directory, with one
// joystick plugged in so that a file naming it takes the joystick path; then every
// binding read is named as the controls menu names it.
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
  for (int p = 0; p < 2; p++)
    for (const control_record* r : {&defaults[p], &file_defaults[p]})
      for (const single_control& b : r->bindings) b.readable();
  return 0;
}
