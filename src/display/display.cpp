#include "display/display.h"

#include <GL/gl.h>

double debug_floats[3] = {0, 0, 0};

void display_init() {}

void display() {
  glClear(GL_COLOR_BUFFER_BIT);
}
