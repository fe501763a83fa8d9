// Matrix stack and the projections in UI units.
#ifndef VELL_MATRIX_H
#define VELL_MATRIX_H

#include "render/vect.h"

void goOrtho();
void tqLoadIdentity();
cpVect screenToGL(int x, int y, double z);

#endif
