// Vertex piles and draw lists: interleaved float vertices batched per frame and drawn
// with one call per pile, quads as indexed triangles over one shared index buffer.
//
// Vertex formats (the list a pile lives in says which):
//   x, y, colour        12 bytes  coloured quads, lines
//   x, y, u, v          16 bytes  textured quads without colour
//   x, y, colour, u, v  20 bytes  textured quads with colour
// colour is a packed colour (render/color.h) copied bit for bit into its float slot.
#ifndef VELL_PILE_H
#define VELL_PILE_H

#include <GL/gl.h>
#include <stdint.h>
#include <vector>

#include "physics/vect.h"
#include "render/rect.h"

class subtexture_slice;

struct pile : std::vector<float> {
  // p, then color when has_color, then uv[0], uv[1] when uv is given.
  void push(cpVect p, bool has_color, uint32_t color, float* uv);
  void push(cpVect p, float r, float g, float b, float a, float* uv);
};

struct linepile : std::vector<float> {
  void push(cpVect from, cpVect to, bool has_color, float r, float g, float b, float a);
  void push(float x1, float y1, float x2, float y2, bool has_color, float r, float g, float b,
            float a);
};

// A quad is four vertices in order around it, drawn as triangles (0, 3, 1), (1, 3, 2).
struct quadpile : std::vector<float> {
  // uv holds eight floats, two per corner ((float*)nullptr for none). A sub-texture
  // gives (left, top), (left, bottom), (right, bottom), (right, top) to corners 0 to 3.
  void push4(cpVect* corners, bool has_color, uint32_t color, float* uv);
  void push4(cpVect* corners, bool has_color, uint32_t color, subtexture_slice* s);
  void push4(cpRect r, bool has_color, uint32_t color, float* uv);
  void push4(cpRect r, bool has_color, uint32_t color, subtexture_slice* s);
  // Corners (x1, y1), (x1, y2), (x2, y2), (x2, y1).
  void push(float x1, float y1, float x2, float y2, bool has_color, uint32_t color, float* uv);
  void push(float x1, float y1, float x2, float y2, bool has_color, uint32_t color,
            subtexture_slice* s);
  void push(float x1, float y1, float x2, float y2, float r, float g, float b, float a,
            float* uv);
  void push(float x1, float y1, float x2, float y2, float r, float g, float b, float a,
            subtexture_slice* s);

  // Quad q owns entries 6q to 6q + 5: 4q, 4q + 3, 4q + 1, 4q + 1, 4q + 3, 4q + 2. It
  // only grows, and never past the quads that 16-bit indices reach.
  static std::vector<GLushort> megaIndex;
  static const int MEGA_QUADS = 16384;
  static void megaIndexEnsure(int n);
};

struct draw_all {
  pile quads;          // coloured quads
  quadpile textured;   // textured quads, with the colour slot when has_color
  linepile lines;      // segments, two x, y, colour vertices each
  GLuint texture = 0;  // bound for the textured quads; not owned
  bool has_color = false;

  // Empties the piles, keeping their storage, and clears has_color; texture stays.
  void clear();
};

extern draw_all scratch[3];

// Draws scratch[which]: lines, then textured quads, then coloured quads on top. Empty
// piles touch no GL state. matrices is handed to States.
void display_arrays(int which, bool matrices);

#endif
