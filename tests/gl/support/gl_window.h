// Shared support of the GL test programs: one SDL OpenGL window, a known GL state
// between tests, and pixel read-back.
#ifndef VELL_TEST_GL_WINDOW_H
#define VELL_TEST_GL_WINDOW_H

#include <stdint.h>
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

// Pixels in GL's window coordinates (origin bottom left), row by row from y upwards.
std::vector<rgba> read_pixels(int x, int y, int w, int h);
rgba pixel(int x, int y);

}  // namespace gltest

// So that failures print the bytes rather than raw memory.
#include <ostream>
inline std::ostream& operator<<(std::ostream& os, const gltest::rgba& c) {
  return os << "rgba(" << (int)c.r << ", " << (int)c.g << ", " << (int)c.b << ", " << (int)c.a
            << ")";
}

#endif
