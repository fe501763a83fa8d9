// The tq matrix calls and the projections in UI and pixel units. On the fixed-function
// back end each call forwards to OpenGL's own stacks; on the GLSL back end the stacks
// below are kept in memory and projection x model-view is uploaded after every change.
#ifndef VELL_MATRIX_H
#define VELL_MATRIX_H

#include <GL/gl.h>

#include "physics/vect.h"

// The emulated stacks of the GLSL back end, in a namespace of their own: they keep the
// names of the GL implementation they follow.
namespace glemu {

// A 4 x 4 float matrix, column-major (row r, column c at m[4c + r]).
struct GLmatrix {
  float* m;
  // A frustum went into this matrix: products on it take the full 4 x 4 path. Kept by
  // push and load-identity, cleared only when the matrix is created.
  bool perspective;
};

struct gl_matrix_stack {
  GLmatrix* stack;  // capacity entries, allocated once
  int depth;        // 0 = bottom entry
  int capacity;
  GLmatrix* top;    // stack + depth: the matrix every operation changes
};

struct gl_context {
  gl_matrix_stack modelview;   // capacity 10
  gl_matrix_stack projection;  // capacity 10
  gl_matrix_stack texture;     // capacity 0: can never be selected
  gl_matrix_stack* current;
  GLenum mode;                 // the recorded matrix mode
};

extern gl_context* ctx;

}  // namespace glemu

extern const float Identity[16];

// Builds the emulated stacks (on either back end): identities, depth 0, model-view mode.
void tqMatrixInit();

void tqMatrixMode(unsigned int mode);
void tqPushMatrix();  // ignored on a full stack
void tqPopMatrix();   // ignored at depth 0
void tqLoadIdentity();
void tqTranslatef(float x, float y, float z);
void tqScalef(float x, float y, float z);
void tqRotatef(float angle, float x, float y, float z);  // degrees
void tqOrtho(float left, float right, float bottom, float top, float near, float far);
// The game never calls it.
void tqFrustumf(float left, float right, float bottom, float top, float near, float far);

// Uploads projection x model-view to the current program if it has the uniform.
void mesa_sync();
// Copies out the current matrices and viewport; a null pointer is skipped.
void tqMatrixFetch(float* projection, float* modelview, int* viewport);

// The point at depth z under window pixel (x, y) (origin top left), in the units of the
// current transform.
cpVect screenToGL(int x, int y, double z);

// UI units: y from -1 (bottom) to 1 (top), x from -1/aspect to 1/aspect, z in [-5, 1].
// Leaves the model-view mode selected and the model-view matrix untouched.
void goOrtho();
// Pixel units about the window centre, y up.
void orthoText();

#endif
