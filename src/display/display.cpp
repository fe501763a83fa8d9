#include "display/display.h"

#include <GL/gl.h>

void display_init() {}

void display() {
  glClear(GL_COLOR_BUFFER_BIT);
}
