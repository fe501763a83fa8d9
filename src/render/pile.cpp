/*
 * Gathers interleaved vertices into float vectors and draws them with OpenGL. The push overloads
 * reduce points, segments, rectangles and sub-textures to push_vertex, which fixes the order of
 * the slots within a vertex. display_arrays later reads the same vectors through byte strides, so
 * what was pushed must match the format it assumes for that pile. Quads share one index list,
 * grown on demand by megaIndexEnsure and reused from its start for each chunk. Drawing leaves the
 * piles filled; emptying them through clear is a separate step.
 */
#include "render/pile.h"

#include <string.h>

#include "render/color.h"
#include "render/glstate.h"
#include "texture/slice.h"

std::vector<GLushort> quadpile::megaIndex;
draw_all scratch[3];

// Copies the bits instead of converting the number: GL reads this slot as four unsigned bytes, and
// a cast to float would change them.
static float bits_as_float(uint32_t color) {
  float slot;
  memcpy(&slot, &color, 4);
  return slot;
}

// Appends two to five floats. All vertices of one pile must agree on has_color and on whether uv
// is given, or the fixed stride used in drawing falls out of step.
static void push_vertex(std::vector<float>& to, float x, float y, bool has_color,
                        uint32_t color, const float* uv) {
  to.push_back(x);
  to.push_back(y);
  if (has_color) to.push_back(bits_as_float(color));
  if (uv) {
    to.push_back(uv[0]);
    to.push_back(uv[1]);
  }
}

void pile::push(cpVect p, bool has_color, uint32_t color, float* uv) {
  push_vertex(*this, (float)p.x, (float)p.y, has_color, color, uv);
}

void pile::push(cpVect p, float r, float g, float b, float a, float* uv) {
  push(p, true, packColor(r, g, b, a), uv);
}

// With has_color false a vertex is only two floats, while display_arrays steps through lines three
// floats at a time, so segments meant for scratch need has_color true.
void linepile::push(cpVect from, cpVect to, bool has_color, float r, float g, float b,
                    float a) {
  const uint32_t color = packColor(r, g, b, a);
  push_vertex(*this, (float)from.x, (float)from.y, has_color, color, nullptr);
  push_vertex(*this, (float)to.x, (float)to.y, has_color, color, nullptr);
}

void linepile::push(float x1, float y1, float x2, float y2, bool has_color, float r, float g,
                    float b, float a) {
  push(cpv(x1, y1), cpv(x2, y2), has_color, r, g, b, a);
}

static void sub_uv(const subtexture_slice* s, float* uv) {
  const float corners[8] = {s->left, s->top, s->left, s->bottom,
                            s->right, s->bottom, s->right, s->top};
  memcpy(uv, corners, sizeof corners);
}

static void two_corners(float x1, float y1, float x2, float y2, cpVect* corners) {
  corners[0] = cpv(x1, y1);
  corners[1] = cpv(x1, y2);
  corners[2] = cpv(x2, y2);
  corners[3] = cpv(x2, y1);
}

void quadpile::push4(cpVect* corners, bool has_color, uint32_t color, float* uv) {
  // Corner i takes uv[2i] and uv[2i + 1], so corner 3 reads uv[6] and uv[7]; a null uv is passed
  // on as null, not offset.
  for (int i = 0; i < 4; i++)
    push_vertex(*this, (float)corners[i].x, (float)corners[i].y, has_color, color,
                uv ? uv + 2 * i : nullptr);
}

// The slice is read at once, so s must not be null, unlike uv in the overload above.
void quadpile::push4(cpVect* corners, bool has_color, uint32_t color, subtexture_slice* s) {
  float uv[8];
  sub_uv(s, uv);
  push4(corners, has_color, color, uv);
}

void quadpile::push4(cpRect r, bool has_color, uint32_t color, float* uv) {
  cpVect corners[4];
  r.fill(corners);
  push4(corners, has_color, color, uv);
}

void quadpile::push4(cpRect r, bool has_color, uint32_t color, subtexture_slice* s) {
  cpVect corners[4];
  r.fill(corners);
  push4(corners, has_color, color, s);
}

void quadpile::push(float x1, float y1, float x2, float y2, bool has_color, uint32_t color,
                    float* uv) {
  cpVect corners[4];
  two_corners(x1, y1, x2, y2, corners);
  push4(corners, has_color, color, uv);
}

void quadpile::push(float x1, float y1, float x2, float y2, bool has_color, uint32_t color,
                    subtexture_slice* s) {
  cpVect corners[4];
  two_corners(x1, y1, x2, y2, corners);
  push4(corners, has_color, color, s);
}

void quadpile::push(float x1, float y1, float x2, float y2, float r, float g, float b, float a,
                    float* uv) {
  push(x1, y1, x2, y2, true, packColor(r, g, b, a), uv);
}

void quadpile::push(float x1, float y1, float x2, float y2, float r, float g, float b, float a,
                    subtexture_slice* s) {
  push(x1, y1, x2, y2, true, packColor(r, g, b, a), s);
}

void quadpile::megaIndexEnsure(int n) {
  // The last quad, 16383, starts at vertex 65532 and ends at 65535, the largest GLushort.
  if (n > MEGA_QUADS) n = MEGA_QUADS;  // 16-bit indices reach no further
  int q = (int)(megaIndex.size() / 6);
  if (q >= n) return;
  for (; q < n; q++) {
    const GLushort first = (GLushort)(4 * q);
    // For q = 2 first is 8, and the six entries are 8, 11, 9, 9, 11, 10.
    const GLushort quad[6] = {first, (GLushort)(first + 3), (GLushort)(first + 1),
                              (GLushort)(first + 1), (GLushort)(first + 3),
                              (GLushort)(first + 2)};
    megaIndex.insert(megaIndex.end(), quad, quad + 6);
  }
}

void draw_all::clear() {
  quads.clear();
  textured.clear();
  lines.clear();
  has_color = false;
}

// Draws quads quads of stride bytes each vertex from base. Past the 16384 quads that the
// shared indices reach, the arrays are given again from the next chunk's first vertex.
static void draw_quads(const char* base, int quads, int stride, int color_at, int uv_at) {
  // Growing can move the vector's storage, so this has to come before data() is taken below.
  quadpile::megaIndexEnsure(quads);
  int first = 0;
  do {
    const int count = quads - first < quadpile::MEGA_QUADS ? quads - first : quadpile::MEGA_QUADS;
    // With 20000 quads at stride 20, the second pass starts 16384 * 4 * 20 = 1310720 bytes in and
    // draws the remaining 3616 quads, its indices counting from 0 again.
    const char* chunk = base + (size_t)first * 4 * stride;
    tqVertexPointer(2, GL_FLOAT, stride, chunk);
    // A negative offset means the vertex format has no such slot, and that pointer is left alone.
    if (color_at >= 0) tqColorPointer(4, GL_UNSIGNED_BYTE, stride, chunk + color_at);
    if (uv_at >= 0) tqTexCoordPointer(2, GL_FLOAT, stride, chunk + uv_at);
    glDrawElements(GL_TRIANGLES, 6 * count, GL_UNSIGNED_SHORT, quadpile::megaIndex.data());
    first += quadpile::MEGA_QUADS;
  } while (first < quads);
}

void display_arrays(int which, bool matrices) {
  draw_all& L = scratch[which];

  if (!L.lines.empty()) {
    States(false, true, matrices);
    glLineWidth(4.0f);
    const char* base = (const char*)L.lines.data();
    tqVertexPointer(2, GL_FLOAT, 12, base);
    tqColorPointer(4, GL_UNSIGNED_BYTE, 12, base + 8);
    glDrawArrays(GL_LINES, 0, (GLsizei)(L.lines.size() / 3));
  }

  if (!L.textured.empty()) {
    const char* base = (const char*)L.textured.data();
    // One flag describes the whole pile, so it must match how every textured quad was pushed: 20
    // floats a quad with colour, 16 without.
    if (L.has_color) {
      States(true, true, matrices);
      glBindTexture(GL_TEXTURE_2D, L.texture);
      draw_quads(base, (int)(L.textured.size() / 20), 20, 8, 12);
    } else {
      States(true, false, matrices);
      tqColor4f(1, 1, 1, 1);  // untinted: whatever colour was current before
      glBindTexture(GL_TEXTURE_2D, L.texture);
      draw_quads(base, (int)(L.textured.size() / 16), 16, -1, 8);
    }
  }

  if (!L.quads.empty()) {
    States(false, true, matrices);
    draw_quads((const char*)L.quads.data(), (int)(L.quads.size() / 12), 12, 8, -1);
  }
}
