// Shared support of the GL test programs: one SDL OpenGL window, a known GL state
// between tests, and pixel read-back.
#ifndef VELL_TEST_GL_WINDOW_H
#define VELL_TEST_GL_WINDOW_H

#include <stdint.h>
#include <ostream>
#include <vector>

namespace gltest {

struct rgba {
  uint8_t r, g, b, a;
  bool operator==(const rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Opens an SDL 1.2 OpenGL window of w x h pixels (a second call sets a new mode, which
// may make a new GL context) and sets surfacew, surfaceh, aspect and the viewport.
void open_window(int w, int h);

// Back to a known start: fixed-function back end, nothing recorded in the state layer,
// fresh emulated matrix stacks, identity GL matrices, every client array and texturing
// off, no blending, no program, cleared to opaque black.
void reset_state();

// Picks the back end and turns on the position array as a frame of the game finds it:
// the fixed-function vertex array through the state layer's record (as the frame display
// does), or generic attribute 0 (which linking a program enables for good).
void start_frame(bool glsl);

// A known start, then a fixed-function frame with the game's premultiplied blending: what
// the text and widget tests draw on.
void start_blended_frame();

// Projection through the tq calls (either back end) in which one unit is one pixel, the
// origin the window's lower-left corner; identity model-view.
void pixel_projection();

// A w x h texture of one RGBA colour, bound; the caller deletes it.
unsigned int solid_texture(rgba colour, int w = 2, int h = 2);

// Pixels in GL's window coordinates (origin bottom left), row by row from y upwards.
std::vector<rgba> read_pixels(int x, int y, int w, int h);
rgba pixel(int x, int y);

// So that failures print the bytes rather than raw memory.
inline std::ostream& operator<<(std::ostream& os, const rgba& c) {
  return os << "rgba(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a
            << ")";
}

}  // namespace gltest

#endif
