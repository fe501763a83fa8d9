#include "display/display.h"

#include <GL/gl.h>

void display_init() {}
