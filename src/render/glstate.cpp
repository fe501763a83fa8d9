/*
 * Lets the same drawing calls serve both back ends, with gl2 choosing the branch where they
 * differ. On the fixed-function side, enables and client arrays pass through byte records that
 * drop redundant GL calls. On the GLSL side, texture and colour use become bits of one state code
 * handed to gl2SetState, and array pointers go to generic attributes located through p. The
 * records hold only while state changes pass through here: after direct GL calls, rinseGl must
 * come before the next request.
 */
#include "render/glstate.h"

#include "render/shaders.h"

bool gl2 = false;

// The order of these tables is fixed: States and tqVertexArrayOn use bare indexes, so moving an
// entry would switch the wrong state.
const GLenum gleEnum[2] = {GL_TEXTURE_2D, GL_DEPTH_TEST};
uint8_t gleIs[2] = {0xFF, 0xFF};
const GLenum glcsEnum[3] = {GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY};
uint8_t glcsIs[3] = {0xFF, 0xFF, 0xFF};

// A stale record would make the next request look redundant and suppress a GL call that is needed.
// The -1 marks the shader state code as unknown, as 0xFF does for the bytes.
void rinseGl() {
  gleIs[0] = gleIs[1] = 0xFF;
  glcsIs[0] = glcsIs[1] = glcsIs[2] = 0xFF;
  gl2_state_cache = -1;
}

// Gives the index in the table, or -1 for a name not listed. Callers then drop the request, so
// tqEnable with a capability outside gleEnum issues nothing.
static int find(const GLenum* table, int n, unsigned int value) {
  for (int i = 0; i < n; i++)
    if (table[i] == value) return i;
  return -1;
}

// The cache rule: issue the call only when the recorded byte says otherwise.
static void cap_set(int i, bool on) {
  // Both sides are compared as ints: true is 1, false is 0 and 255 matches neither, so a forgotten
  // state goes through to GL.
  if (gleIs[i] == on) return;
  gleIs[i] = on;
  if (on) glEnable(gleEnum[i]);
  else glDisable(gleEnum[i]);
}

static void array_set(int i, bool on) {
  if (glcsIs[i] == on) return;
  glcsIs[i] = on;
  if (on) glEnableClientState(glcsEnum[i]);
  else glDisableClientState(glcsEnum[i]);
}

void States(bool texture, bool colour, bool matrices) {
  if (gl2) {
    gl2SetState((texture ? STATE_TEXCOORDS : 0) | (colour ? STATE_COLORS : 0) |
                (matrices ? STATE_MATRICES : 0));
    return;
  }
  // The fixed-function pipeline always applies the GL matrix stacks.
  cap_set(0, texture);
  array_set(2, texture);
  array_set(1, colour);
}

void tqVertexArrayOn() {
  if (glcsIs[0] == 1) return;
  glcsIs[0] = 1;
  if (!gl2) glEnableClientState(glcsEnum[0]);
}

void tqEnable(unsigned int cap) {
  int i = find(gleEnum, 2, cap);
  if (i >= 0) cap_set(i, true);
}

void tqDisable(unsigned int cap) {
  int i = find(gleEnum, 2, cap);
  if (i >= 0) cap_set(i, false);
}

// On the GLSL back end the colour and texture-coordinate arrays are bits of the state
// code; the vertex (position) array is always on there.
static void client_state(unsigned int array, bool on) {
  if (!gl2) {
    int i = find(glcsEnum, 3, array);
    if (i >= 0) array_set(i, on);
    return;
  }
  unsigned int bit = array == GL_COLOR_ARRAY ? STATE_COLORS
                     : array == GL_TEXTURE_COORD_ARRAY ? STATE_TEXCOORDS : 0;
  if (!bit) return;
  // With nothing recorded the change starts from an empty code, because the bits of -1 would read
  // as every state being on.
  unsigned int code = gl2_state_cache < 0 ? 0 : (unsigned int)gl2_state_cache;
  gl2SetState(on ? code | bit : code & ~bit);
}

void tqEnableClientState(unsigned int array) { client_state(array, true); }
void tqDisableClientState(unsigned int array) { client_state(array, false); }

// Slots 0, 1 and 2 of p->attrib are position, colour and texture coordinates throughout, so p must
// point at a program before these calls on the GLSL back end.
void tqVertexPointer(int size, unsigned int type, int stride, const void* pointer) {
  if (gl2) glVertexAttribPointer(p->attrib[0], size, type, GL_FALSE, stride, pointer);
  else glVertexPointer(size, type, stride, pointer);
}

void tqColorPointer(int size, unsigned int type, int stride, const void* pointer) {
  // The colour is the one normalised attribute: byte colours arrive as 0..1.
  if (gl2) glVertexAttribPointer(p->attrib[1], size, type, GL_TRUE, stride, pointer);
  else glColorPointer(size, type, stride, pointer);
}

void tqTexCoordPointer(int size, unsigned int type, int stride, const void* pointer) {
  if (gl2) glVertexAttribPointer(p->attrib[2], size, type, GL_FALSE, stride, pointer);
  else glTexCoordPointer(size, type, stride, pointer);
}

void tqColor4f(float r, float g, float b, float a) {
  // With its array off, the colour attribute takes this constant.
  if (gl2) glVertexAttrib4f(p->attrib[1], r, g, b, a);
  else glColor4f(r, g, b, a);
}

void tqColor4ubv(unsigned char* v) {
  // glColor4ub scales bytes itself, but the generic attribute takes floats, so the division
  // happens here: 51 becomes 0.2 and 255 becomes 1.
  if (gl2)
    glVertexAttrib4f(p->attrib[1], (float)(v[0] / 255.0), (float)(v[1] / 255.0),
                     (float)(v[2] / 255.0), (float)(v[3] / 255.0));
  else
    glColor4ub(v[0], v[1], v[2], v[3]);
}

// Which generic attribute stands for an array name, and which of its properties.
struct array_query {
  GLenum name;
  int slot;
  GLenum attrib_pname;
};

static const array_query integer_queries[] = {
    {GL_VERTEX_ARRAY_SIZE, 0, GL_VERTEX_ATTRIB_ARRAY_SIZE},
    {GL_VERTEX_ARRAY_TYPE, 0, GL_VERTEX_ATTRIB_ARRAY_TYPE},
    {GL_VERTEX_ARRAY_STRIDE, 0, GL_VERTEX_ATTRIB_ARRAY_STRIDE},
    {GL_COLOR_ARRAY_SIZE, 1, GL_VERTEX_ATTRIB_ARRAY_SIZE},
    {GL_COLOR_ARRAY_TYPE, 1, GL_VERTEX_ATTRIB_ARRAY_TYPE},
    {GL_COLOR_ARRAY_STRIDE, 1, GL_VERTEX_ATTRIB_ARRAY_STRIDE},
    {GL_TEXTURE_COORD_ARRAY_SIZE, 2, GL_VERTEX_ATTRIB_ARRAY_SIZE},
    {GL_TEXTURE_COORD_ARRAY_TYPE, 2, GL_VERTEX_ATTRIB_ARRAY_TYPE},
    {GL_TEXTURE_COORD_ARRAY_STRIDE, 2, GL_VERTEX_ATTRIB_ARRAY_STRIDE},
};

static const array_query pointer_queries[] = {
    {GL_VERTEX_ARRAY_POINTER, 0, GL_VERTEX_ATTRIB_ARRAY_POINTER},
    {GL_COLOR_ARRAY_POINTER, 1, GL_VERTEX_ATTRIB_ARRAY_POINTER},
    {GL_TEXTURE_COORD_ARRAY_POINTER, 2, GL_VERTEX_ATTRIB_ARRAY_POINTER},
};

void tqGetIntegerv(unsigned int pname, int* params) {
  if (!gl2) {
    glGetIntegerv(pname, params);
    return;
  }
  // A name outside the table leaves params as it was.
  for (const array_query& q : integer_queries)
    if (q.name == pname) glGetVertexAttribiv(p->attrib[q.slot], q.attrib_pname, params);
}

void tqGetBooleanv(unsigned int pname, unsigned char* params) {
  if (!gl2) {
    glGetBooleanv(pname, params);
    return;
  }
  switch (pname) {
    case GL_VERTEX_ARRAY: *params = 1; break;
    case GL_COLOR_ARRAY: *params = (gl2_state_cache & STATE_COLORS) != 0; break;
    case GL_TEXTURE_COORD_ARRAY: *params = (gl2_state_cache & STATE_TEXCOORDS) != 0; break;
    default: *params = 0; break;
  }
}

void tqGetPointerv(unsigned int pname, void** params) {
  if (!gl2) {
    glGetPointerv(pname, params);
    return;
  }
  for (const array_query& q : pointer_queries)
    if (q.name == pname) glGetVertexAttribPointerv(p->attrib[q.slot], q.attrib_pname, params);
}
