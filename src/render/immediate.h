// Immediate-mode drawing on vertex arrays: begin a primitive, give colour, texture
// coordinates and position per vertex, and the end call draws the batch at once under
// the matrix stack. Attributes are sticky across batches; only texturing is per batch
// (on when ftglTexCoord2f was called since ftglBegin). The caller binds the texture.
#ifndef VELL_IMMEDIATE_H
#define VELL_IMMEDIATE_H

#include <GL/gl.h>
#include <stdint.h>

// One vertex as the arrays read it, 24 bytes.
struct ImmediateVertex {
  float x, y, z;
  float u, v;
  uint8_t r, g, b, a;
};

// Primitive code for quads, drawn as the triangles (0, 1, 2) and (0, 2, 3) of each.
// Any other code given to ftglBegin is an OpenGL primitive.
enum { IMMEDIATE_QUADS = 888 };

// A batch holds this many vertices; further vertices are dropped.
enum { IMMEDIATE_CAPACITY = 16384 };

// The batch as it stands, for inspection; drawing code uses the calls below.
extern ImmediateVertex immediate[IMMEDIATE_CAPACITY];  // the vertices given, in order
extern ImmediateVertex vab;                            // the current attributes
extern int curr_vertex;                                // vertices since ftglBegin
extern GLenum curr_prim;
extern bool immediateTexture;                          // ftglTexCoord2f since ftglBegin

void ftglBegin(GLenum prim);
void ftglVertex3f(float x, float y, float z);
void ftglVertex2f(float x, float y);
void ftglColor4ub(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void ftglColor4f(float r, float g, float b, float a);  // the packed-colour conversion
void ftglTexCoord2f(float u, float v);
void ftglEnd();

// Prints the pending GL error, if any, with where.
void ftglError(const char* where);

#endif
