// Draws the check-box icons: checked.png and unchecked.png, 16 x 16 pixels, a frame
// with a tick in the checked one. The widget renderer blends premultiplied, so every
// pixel is written premultiplied; the box behind shows through the transparent inside.
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include <lodepng.h>

namespace {

const int side = 16;

struct image {
  std::vector<unsigned char> rgba = std::vector<unsigned char>(side * side * 4, 0);
  void set(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    if (x < 0 || y < 0 || x >= side || y >= side) return;
    unsigned char* p = &rgba[4 * (y * side + x)];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = 255;
  }
};

void frame(image* im) {
  for (int i = 1; i < side - 1; i++) {
    im->set(i, 1, 255, 255, 255);
    im->set(i, side - 2, 255, 255, 255);
    im->set(1, i, 255, 255, 255);
    im->set(side - 2, i, 255, 255, 255);
  }
}

// A stroke two pixels thick from (x0, y0) to (x1, y1), row 0 at the top.
void stroke(image* im, int x0, int y0, int x1, int y1) {
  int steps = abs(x1 - x0) > abs(y1 - y0) ? abs(x1 - x0) : abs(y1 - y0);
  for (int s = 0; s <= steps; s++) {
    int x = x0 + (x1 - x0) * s / steps, y = y0 + (y1 - y0) * s / steps;
    for (int dx = 0; dx < 2; dx++)
      for (int dy = 0; dy < 2; dy++) im->set(x + dx, y + dy, 120, 230, 120);
  }
}

bool save(const image& im, const std::string& path) {
  unsigned error = lodepng_encode32_file(path.c_str(), im.rgba.data(), side, side);
  if (error) fprintf(stderr, "make_icons: %s: %s\n", path.c_str(), lodepng_error_text(error));
  return error == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: make_icons OUTPUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  image unchecked, checked;
  frame(&unchecked);
  frame(&checked);
  stroke(&checked, 4, 8, 6, 11);
  stroke(&checked, 6, 11, 11, 4);
  return save(unchecked, dir + "/unchecked.png") && save(checked, dir + "/checked.png") ? 0 : 1;
}
