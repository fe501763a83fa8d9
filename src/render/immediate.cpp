/*
 * Gathers vertices one call at a time into a fixed array and submits them with one draw call.
 * Colour and texture-coordinate calls change the pending vertex vab, and each position call copies
 * the whole of it into the batch. ftglEnd sets the GL state, points the arrays into immediate and
 * draws, so a batch needs ftglBegin before its vertices and ftglEnd after them.
 */
#include "render/immediate.h"

#include <stdio.h>

#include "render/color.h"
#include "render/glstate.h"

ImmediateVertex immediate[IMMEDIATE_CAPACITY];
ImmediateVertex vab;
int curr_vertex = 0;
GLenum curr_prim = 0;
bool immediateTexture = false;

static const int QUAD_LIMIT = IMMEDIATE_CAPACITY / 4;
static GLushort quad_indexes[QUAD_LIMIT * 6];
static bool initted = false;

static_assert(sizeof(ImmediateVertex) == 24, "the arrays read 24-byte vertices");

void ftglBegin(GLenum prim) {
  if (!initted) {
    for (int q = 0; q < QUAD_LIMIT; q++) {
      GLushort* i = &quad_indexes[6 * q];
      // Quad q owns vertices 4q to 4q + 3: quad 1 gives 4, 5, 6, 4, 6, 7. The highest index is
      // 16383, which fits a GLushort.
      const GLushort first = (GLushort)(4 * q);
      i[0] = first;
      i[1] = first + 1;
      i[2] = first + 2;
      i[3] = first;
      i[4] = first + 2;
      i[5] = first + 3;
    }
    initted = true;
  }
  curr_vertex = 0;
  curr_prim = prim;
  immediateTexture = false;
}

void ftglVertex3f(float x, float y, float z) {
  vab.x = x;
  vab.y = y;
  vab.z = z;
  if (curr_vertex < IMMEDIATE_CAPACITY) immediate[curr_vertex++] = vab;
}

void ftglVertex2f(float x, float y) {
  ftglVertex3f(x, y, 0);
}

void ftglColor4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  vab.r = r;
  vab.g = g;
  vab.b = b;
  vab.a = a;
}

void ftglColor4f(float r, float g, float b, float a) {
  ftglColor4ub(colorByte(r), colorByte(g), colorByte(b), colorByte(a));
}

void ftglTexCoord2f(float u, float v) {
  vab.u = u;
  vab.v = v;
  immediateTexture = true;
}

void ftglEnd() {
  // The caller may have changed GL state directly: state the whole draw afresh.
  rinseGl();
  States(immediateTexture, true, true);
  // The frame display turns the vertex array on each frame, but a fatal-error screen
  // during start-up draws its text before the first frame.
  tqVertexArrayOn();
  // The offsets below are bytes into a vertex: u follows three floats, at 12, and r follows five,
  // at 20.
  const char* base = (const char*)immediate;
  tqVertexPointer(3, GL_FLOAT, sizeof(ImmediateVertex), base);
  if (immediateTexture) tqTexCoordPointer(2, GL_FLOAT, sizeof(ImmediateVertex), base + 12);
  tqColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ImmediateVertex), base + 20);
  if (curr_vertex != 0) {
    // Only whole quads are drawn: 10 vertices make 10 / 4 = 2 quads, or 12 indexes, and the last 2
    // vertices are left out.
    if (curr_prim == IMMEDIATE_QUADS)
      glDrawElements(GL_TRIANGLES, (curr_vertex / 4) * 6, GL_UNSIGNED_SHORT, quad_indexes);
    else
      glDrawArrays(curr_prim, 0, curr_vertex);
    curr_vertex = 0;
  }
  curr_prim = 0;
}

void ftglError(const char* where) {
  // Reading the error also clears it, so each call reports one.
  GLenum error = glGetError();
  const char* name = nullptr;
  switch (error) {
    case GL_NO_ERROR: return;
    case GL_INVALID_ENUM: name = "GL_INVALID_ENUM"; break;
    case GL_INVALID_VALUE: name = "GL_INVALID_VALUE"; break;
    case GL_INVALID_OPERATION: name = "GL_INVALID_OPERATION"; break;
    case GL_STACK_OVERFLOW: name = "GL_STACK_OVERFLOW"; break;
    case GL_STACK_UNDERFLOW: name = "GL_STACK_UNDERFLOW"; break;
    case GL_OUT_OF_MEMORY: name = "GL_OUT_OF_MEMORY"; break;
  }
  if (name) printf("GL Error (%x): %s. %s\n\n", error, name, where);
  else printf("GL Error (%x): %s\n\n", error, where);
}
