#include "render/matrix.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "shell/shell.h"

void goOrtho() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1 / aspect, 1 / aspect, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
}

void tqLoadIdentity() {
  glLoadIdentity();
}

cpVect screenToGL(int x, int y, double z) {
  GLdouble model[16], proj[16];
  GLint view[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  glGetIntegerv(GL_VIEWPORT, view);
  GLdouble ox, oy, oz;
  gluUnProject(x, view[3] - y, z, model, proj, view, &ox, &oy, &oz);
  return cpv(ox, oy);
}
