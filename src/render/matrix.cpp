/*
 * Keeps the projection and model-view transforms for both back ends. With gl2 off the tq calls
 * pass straight to OpenGL; with it on they work on the current emulated stack, and mesa_sync then
 * multiplies the top entries of the two stacks and uploads the product. tqMatrixInit must run
 * before the emulated stacks are used, since until then ctx->current is null. The projection
 * helpers are built on the tq calls, and screenToGL reads the matrices back to turn a pixel into a
 * point.
 */
#include "render/matrix.h"

#include <GL/glu.h>
#include <math.h>
#include <string.h>

#include "render/glstate.h"
#include "render/shaders.h"
#include "shell/shell.h"

const float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

namespace glemu {

static gl_context context;
gl_context* ctx = &context;

#define A(row, col) a[(col) * 4 + (row)]
#define B(row, col) b[(col) * 4 + (row)]
#define P(row, col) product[(col) * 4 + (row)]
#define M(row, col) m[(col) * 4 + (row)]

// Emulated matrices.

static void _math_matrix_ctr(GLmatrix* mat) {
  mat->m = new float[16];
  memcpy(mat->m, Identity, sizeof Identity);
  mat->perspective = false;
}

static void _math_matrix_set_identity(GLmatrix* mat) {
  // The perspective flag stays as it was: a set flag only sends later products down the full path,
  // which gives the same result for affine matrices.
  memcpy(mat->m, Identity, sizeof Identity);
}

static void _math_matrix_copy(GLmatrix* to, const GLmatrix* from) {
  memcpy(to->m, from->m, sizeof Identity);
  to->perspective = from->perspective;
}

// product = a x b; product may be a, since each row of a is read before it is written.
static void matmul4(float* product, const float* a, const float* b) {
  for (int i = 0; i < 4; i++) {
    const float ai0 = A(i, 0), ai1 = A(i, 1), ai2 = A(i, 2), ai3 = A(i, 3);
    P(i, 0) = ai0 * B(0, 0) + ai1 * B(1, 0) + ai2 * B(2, 0) + ai3 * B(3, 0);
    P(i, 1) = ai0 * B(0, 1) + ai1 * B(1, 1) + ai2 * B(2, 1) + ai3 * B(3, 1);
    P(i, 2) = ai0 * B(0, 2) + ai1 * B(1, 2) + ai2 * B(2, 2) + ai3 * B(3, 2);
    P(i, 3) = ai0 * B(0, 3) + ai1 * B(1, 3) + ai2 * B(2, 3) + ai3 * B(3, 3);
  }
}

// The same for two affine matrices (last row 0, 0, 0, 1): 12 entries instead of 16.
static void matmul34(float* product, const float* a, const float* b) {
  for (int i = 0; i < 3; i++) {
    const float ai0 = A(i, 0), ai1 = A(i, 1), ai2 = A(i, 2), ai3 = A(i, 3);
    P(i, 0) = ai0 * B(0, 0) + ai1 * B(1, 0) + ai2 * B(2, 0);
    P(i, 1) = ai0 * B(0, 1) + ai1 * B(1, 1) + ai2 * B(2, 1);
    P(i, 2) = ai0 * B(0, 2) + ai1 * B(1, 2) + ai2 * B(2, 2);
    P(i, 3) = ai0 * B(0, 3) + ai1 * B(1, 3) + ai2 * B(2, 3) + ai3;
  }
  P(3, 0) = P(3, 1) = P(3, 2) = 0;
  P(3, 3) = 1;
}

// mat := mat x m. Until a frustum is involved every matrix is affine.
static void matrix_multf(GLmatrix* mat, const float* m, bool frustum) {
  // The short path assumes a last row of 0, 0, 0, 1 on both sides, so a frustum on either side
  // needs the full product.
  if (mat->perspective || frustum) {
    matmul4(mat->m, mat->m, m);
    if (frustum) mat->perspective = true;
  } else {
    matmul34(mat->m, mat->m, m);
  }
}

static void _math_matrix_translate(GLmatrix* mat, float x, float y, float z) {
  float* m = mat->m;
  // Multiplying by a translation changes just the last column, which gains x, y and z times the
  // first three. All four rows are done, so this holds for a frustum matrix too.
  for (int r = 0; r < 4; r++) M(r, 3) += x * M(r, 0) + y * M(r, 1) + z * M(r, 2);
}

static void _math_matrix_scale(GLmatrix* mat, float x, float y, float z) {
  float* m = mat->m;
  for (int r = 0; r < 4; r++) {
    M(r, 0) *= x;
    M(r, 1) *= y;
    M(r, 2) *= z;
  }
}

static void _math_matrix_rotate(GLmatrix* mat, float angle, float x, float y, float z) {
  const float s = (float)sin(angle * 0.017453292519943295);
  const float c = (float)cos(angle * 0.017453292519943295);
  float m[16];
  memcpy(m, Identity, sizeof m);

  // Rotations about one coordinate axis: the axis's length plays no part.
  if (x == 0 && y == 0 && z != 0) {
    // At 90 degrees with z > 0, c is about 0 and s is 1, so (1, 0) goes to (0, 1),
    // counter-clockwise. A negative axis turns the other way, hence the swapped signs.
    M(0, 0) = c;
    M(1, 1) = c;
    M(0, 1) = z > 0 ? -s : s;
    M(1, 0) = z > 0 ? s : -s;
  } else if (x == 0 && y != 0 && z == 0) {
    M(0, 0) = c;
    M(2, 2) = c;
    M(0, 2) = y > 0 ? s : -s;
    M(2, 0) = y > 0 ? -s : s;
  } else if (x != 0 && y == 0 && z == 0) {
    M(1, 1) = c;
    M(2, 2) = c;
    M(1, 2) = x > 0 ? -s : s;
    M(2, 1) = x > 0 ? s : -s;
  } else {
    // The formula below needs a unit axis: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). An
    // all-zero axis also lands here and returns before the division, leaving the matrix unchanged.
    const float length = sqrtf(x * x + y * y + z * z);
    if ((double)length <= 1.0e-4) return;  // no usable axis
    x /= length;
    y /= length;
    z /= length;
    const float one_c = 1 - c;
    M(0, 0) = x * x * one_c + c;
    M(0, 1) = x * y * one_c - z * s;
    M(0, 2) = x * z * one_c + y * s;
    M(1, 0) = y * x * one_c + z * s;
    M(1, 1) = y * y * one_c + c;
    M(1, 2) = y * z * one_c - x * s;
    M(2, 0) = x * z * one_c - y * s;
    M(2, 1) = y * z * one_c + x * s;
    M(2, 2) = z * z * one_c + c;
  }
  matrix_multf(mat, m, false);
}

static void _math_matrix_ortho(GLmatrix* mat, float left, float right, float bottom, float top,
                               float near, float far) {
  float m[16];
  memcpy(m, Identity, sizeof m);
  // Maps left to right and bottom to top onto -1 to 1, z = -near to -1 and z = -far to 1. With
  // near -1 and far 5, M(2, 2) is -1/3 and M(2, 3) is -2/3, so z = 1 gives -1 and z = -5 gives 1.
  M(0, 0) = 2 / (right - left);
  M(0, 3) = -(right + left) / (right - left);
  M(1, 1) = 2 / (top - bottom);
  M(1, 3) = -(top + bottom) / (top - bottom);
  M(2, 2) = -2 / (far - near);
  M(2, 3) = -(far + near) / (far - near);
  matrix_multf(mat, m, false);
}

static void _math_matrix_frustum(GLmatrix* mat, float left, float right, float bottom, float top,
                                 float near, float far) {
  float m[16] = {};
  M(0, 0) = 2 * near / (right - left);
  M(0, 2) = (right + left) / (right - left);
  M(1, 1) = 2 * near / (top - bottom);
  M(1, 2) = (top + bottom) / (top - bottom);
  M(2, 2) = -(far + near) / (far - near);
  M(2, 3) = -2 * far * near / (far - near);
  // This entry makes w equal to -z, so the divide by w shrinks distant points. With near 1 and far
  // 3, z = -1 gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
  M(3, 2) = -1;
  matrix_multf(mat, m, true);
}

// The emulated context.

static void init_matrix_stack(gl_matrix_stack* stack, int capacity) {
  stack->stack = capacity ? new GLmatrix[capacity] : nullptr;
  for (int i = 0; i < capacity; i++) _math_matrix_ctr(&stack->stack[i]);
  stack->depth = 0;
  stack->capacity = capacity;
  stack->top = stack->stack;
}

static void free_matrix_stack(gl_matrix_stack* stack) {
  for (int i = 0; i < stack->capacity; i++) delete[] stack->stack[i].m;
  delete[] stack->stack;
  stack->stack = stack->top = nullptr;
  stack->capacity = 0;
}

static void _mesa_init_transform(gl_context* c) {
  c->mode = GL_MODELVIEW;
}

static void _mesa_init_matrix(gl_context* c) {
  // Fresh stacks on a second start; the first finds the static context zeroed.
  free_matrix_stack(&c->modelview);
  free_matrix_stack(&c->projection);
  init_matrix_stack(&c->modelview, 10);
  init_matrix_stack(&c->projection, 10);
  init_matrix_stack(&c->texture, 0);
  c->current = &c->modelview;
}

static void _mesa_MatrixMode(unsigned int mode) {
  // Mode and current change together, so an unchanged mode needs no work. GL_TEXTURE and unknown
  // modes reach the last return and leave both as they were.
  if (mode == ctx->mode && mode != GL_TEXTURE) return;
  if (mode == GL_MODELVIEW) ctx->current = &ctx->modelview;
  else if (mode == GL_PROJECTION) ctx->current = &ctx->projection;
  else return;
  ctx->mode = mode;
}

static void _mesa_PushMatrix() {
  gl_matrix_stack* s = ctx->current;
  // Capacity 10 leaves room for nine pushes above the bottom entry. A tenth is dropped, yet its
  // matching pop would still go down a level, so nesting must stay within nine.
  if (s->depth + 1 >= s->capacity) return;
  _math_matrix_copy(&s->stack[s->depth + 1], s->top);
  s->depth++;
  s->top = &s->stack[s->depth];
}

static void _mesa_PopMatrix() {
  gl_matrix_stack* s = ctx->current;
  if (s->depth == 0) return;
  s->depth--;
  s->top = &s->stack[s->depth];
}

static void _mesa_LoadIdentity() {
  _math_matrix_set_identity(ctx->current->top);
}

static void _mesa_Translatef(float x, float y, float z) {
  _math_matrix_translate(ctx->current->top, x, y, z);
}

static void _mesa_Scalef(float x, float y, float z) {
  _math_matrix_scale(ctx->current->top, x, y, z);
}

static void _mesa_Rotatef(float angle, float x, float y, float z) {
  if (angle != 0) _math_matrix_rotate(ctx->current->top, angle, x, y, z);
}

static void _mesa_Ortho(float left, float right, float bottom, float top, float near,
                        float far) {
  // Equal bounds would divide by zero, so the call is ignored and the matrix kept.
  if (left == right || bottom == top || near == far) return;
  _math_matrix_ortho(ctx->current->top, left, right, bottom, top, near, far);
}

static void _mesa_Frustum(float left, float right, float bottom, float top, float near,
                          float far) {
  if (near <= 0 || far <= 0 || near == far || left == right || top == bottom) return;
  _math_matrix_frustum(ctx->current->top, left, right, bottom, top, near, far);
}

}  // namespace glemu

void mesa_sync() {
  if (p->uniform[1] == s_invalid) return;
  float mvp[16];
  // Model-view applies to a vertex first, so it stands on the right. The full product is used
  // because the projection may hold a frustum.
  glemu::matmul4(mvp, glemu::ctx->projection.top->m, glemu::ctx->modelview.top->m);
  glUniformMatrix4fv(p->uniform[1], 1, GL_FALSE, mvp);
}

// The tq calls: OpenGL's stacks on the fixed-function back end, the emulated ones on GLSL.

void tqMatrixInit() {
  // Mode and current must agree, because _mesa_MatrixMode returns early on an unchanged mode.
  // These two calls set both to model-view, on a second start as well.
  glemu::_mesa_init_transform(glemu::ctx);
  glemu::_mesa_init_matrix(glemu::ctx);
}

void tqMatrixMode(unsigned int mode) {
  if (!gl2) return glMatrixMode(mode);
  glemu::_mesa_MatrixMode(mode);
  mesa_sync();
}

void tqPushMatrix() {
  if (!gl2) return glPushMatrix();
  glemu::_mesa_PushMatrix();
  mesa_sync();
}

void tqPopMatrix() {
  if (!gl2) return glPopMatrix();
  glemu::_mesa_PopMatrix();
  mesa_sync();
}

void tqLoadIdentity() {
  if (!gl2) return glLoadIdentity();
  glemu::_mesa_LoadIdentity();
  mesa_sync();
}

void tqTranslatef(float x, float y, float z) {
  if (!gl2) return glTranslatef(x, y, z);
  glemu::_mesa_Translatef(x, y, z);
  mesa_sync();
}

void tqScalef(float x, float y, float z) {
  if (!gl2) return glScalef(x, y, z);
  glemu::_mesa_Scalef(x, y, z);
  mesa_sync();
}

void tqRotatef(float angle, float x, float y, float z) {
  if (!gl2) return glRotatef(angle, x, y, z);
  glemu::_mesa_Rotatef(angle, x, y, z);
  mesa_sync();
}

void tqOrtho(float left, float right, float bottom, float top, float near, float far) {
  if (!gl2) return glOrtho(left, right, bottom, top, near, far);
  glemu::_mesa_Ortho(left, right, bottom, top, near, far);
  mesa_sync();
}

void tqFrustumf(float left, float right, float bottom, float top, float near, float far) {
  if (!gl2) return glFrustum(left, right, bottom, top, near, far);
  glemu::_mesa_Frustum(left, right, bottom, top, near, far);
  mesa_sync();
}

void tqMatrixFetch(float* projection, float* modelview, int* viewport) {
  if (gl2) {
    if (projection) memcpy(projection, glemu::ctx->projection.top->m, sizeof Identity);
    if (modelview) memcpy(modelview, glemu::ctx->modelview.top->m, sizeof Identity);
  } else {
    if (projection) glGetFloatv(GL_PROJECTION_MATRIX, projection);
    if (modelview) glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  }
  if (viewport) glGetIntegerv(GL_VIEWPORT, viewport);
}

// Projections.

cpVect screenToGL(int x, int y, double z) {
  GLdouble modelview[16], projection[16];
  GLint viewport[4];
  if (gl2) {
    float mv[16], pr[16];
    tqMatrixFetch(pr, mv, nullptr);
    for (int i = 0; i < 16; i++) {
      modelview[i] = mv[i];
      projection[i] = pr[i];
    }
  } else {
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
  }
  glGetIntegerv(GL_VIEWPORT, viewport);

  // Projecting (0, 0, z) yields the window depth of that plane, which the unprojection needs as
  // its third coordinate. The depth is measured on the z axis, so it suits other points of the
  // plane only when the plane faces the view.
  GLdouble winx, winy, winz;
  gluProject(0, 0, z, modelview, projection, viewport, &winx, &winy, &winz);
  // The pixel is unprojected as if its origin were at the bottom; negating y turns the
  // result the right way up for projections symmetric about y = 0.
  GLdouble ox, oy, oz;
  // For an 800 x 600 viewport at the origin, under goOrtho with an identity model-view, pixel
  // (400, 0) unprojects to y = -1 and comes back as (0, 1), the top centre.
  gluUnProject(x, y, winz, modelview, projection, viewport, &ox, &oy, &oz);
  return cpv(ox, -oy);
}

void goOrtho() {
  tqMatrixMode(GL_PROJECTION);
  tqLoadIdentity();
  tqOrtho(-1, 1, -1, 1, -1, 5);
  // Multiplied in after the orthographic matrix, this scales x before the projection: at aspect
  // 0.75, x = 1.333 becomes 1 and lands on the right edge.
  tqScalef((float)aspect, 1, 1);
  tqMatrixMode(GL_MODELVIEW);
}

void orthoText() {
  tqMatrixMode(GL_PROJECTION);
  tqLoadIdentity();
  // An 800 x 600 surface gives x from -400 to 400 and y from -300 to 300, so one unit is one pixel
  // when the viewport covers the surface.
  const float w2 = (float)(surfacew / 2), h2 = (float)(surfaceh / 2);
  tqOrtho(-w2, w2, -h2, h2, -1, 5);
  tqMatrixMode(GL_MODELVIEW);
}
