#include "render/shaders.h"

#include "render/glstate.h"

void gl2Basic() {
  if (!gl2) return;
}
