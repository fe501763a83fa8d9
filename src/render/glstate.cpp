#include "render/glstate.h"

bool gl2 = false;
