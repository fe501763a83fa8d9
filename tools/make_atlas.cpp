// Draws the atlas pages that the atlas dictionary lists, each sprite inside the
// rectangle the dictionary gives it, so that the dictionary stays the one place where
// the layout is written down.
// Usage: make_atlas atlasDictionary.xml output-folder
//
// Each "atlas" element carries "size", the side of its square page in pixels, which
// the game itself does not read. Sprites are drawn by name: "blur<N>" is a soft radial
// glow; "player_over" and "box_health" are interface pieces.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <lodepng.h>
#include <tinyxml.h>

struct page {
  int side;
  std::vector<unsigned char> rgba;
  void set(int x, int y, int r, int g, int b, int a) {
    unsigned char* p = &rgba[(y * side + x) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
  }
};

struct rect {
  int x0, y0, x1, y1;  // pixels, right and bottom exclusive
};

static void fail(const std::string& what) {
  fprintf(stderr, "make_atlas: %s\n", what.c_str());
  exit(1);
}

// The glow page is stored shifted: the loader turns (R, G, B, A) into (0, R, G, B), so
// a grey level g comes out as premultiplied cyan of alpha g. Alpha is written opaque
// so the file itself shows the glow.
static void draw_glow(page& p, rect r) {
  double cx = (r.x0 + r.x1) / 2.0, cy = (r.y0 + r.y1) / 2.0;
  double radius = std::min(r.x1 - r.x0, r.y1 - r.y0) / 2.0;
  for (int y = r.y0; y < r.y1; y++) {
    for (int x = r.x0; x < r.x1; x++) {
      double d = hypot(x + 0.5 - cx, y + 0.5 - cy) / radius;
      double t = d < 1 ? (1 - d * d) * (1 - d * d) : 0;
      int g = (int)lround(255 * t);
      p.set(x, y, g, g, g, 255);
    }
  }
}

// Premultiplied: a translucent white fill inside a white frame with cut corners.
static void draw_player_over(page& p, rect r) {
  int w = r.x1 - r.x0, h = r.y1 - r.y0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      int edge = std::min(std::min(x, w - 1 - x), std::min(y, h - 1 - y));
      int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
      if (cx + cy < 3) continue;  // rounded corners
      if (edge < 2)
        p.set(r.x0 + x, r.y0 + y, 255, 255, 255, 255);
      else
        p.set(r.x0 + x, r.y0 + y, 48, 48, 48, 48);
    }
  }
}

// A white outline around a red cross.
static void draw_box_health(page& p, rect r) {
  int w = r.x1 - r.x0, h = r.y1 - r.y0;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      bool outline = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      bool bar_v = abs(2 * x - (w - 1)) <= w / 4 && y >= h / 5 && y < h - h / 5;
      bool bar_h = abs(2 * y - (h - 1)) <= h / 4 && x >= w / 5 && x < w - w / 5;
      if (outline)
        p.set(r.x0 + x, r.y0 + y, 255, 255, 255, 255);
      else if (bar_v || bar_h)
        p.set(r.x0 + x, r.y0 + y, 255, 0, 0, 255);
    }
  }
}

static int to_pixel(double coordinate, int side, const char* name) {
  double v = coordinate * side;
  if (fabs(v - lround(v)) > 1e-6 || v < 0 || v > side)
    fail(std::string("sprite ") + name + " does not sit on whole pixels of its page");
  return (int)lround(v);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_atlas atlasDictionary.xml output-folder\n");
    return 2;
  }
  TiXmlDocument document(argv[1]);
  if (!document.LoadFile() || !document.FirstChildElement())
    fail(std::string("cannot read ") + argv[1]);

  for (TiXmlElement* atlas = document.FirstChildElement()->FirstChildElement("atlas"); atlas;
       atlas = atlas->NextSiblingElement("atlas")) {
    const char* filename = atlas->Attribute("filename");
    int side = 0;
    if (!filename || atlas->QueryIntAttribute("size", &side) != TIXML_SUCCESS || side <= 0)
      fail("every atlas needs a filename and a size");
    page p{side, std::vector<unsigned char>((size_t)side * side * 4, 0)};

    for (TiXmlElement* image = atlas->FirstChildElement("image"); image;
         image = image->NextSiblingElement("image")) {
      const char* name = image->Attribute("name");
      double left, top, right, bottom;
      if (!name || image->QueryDoubleAttribute("left", &left) != TIXML_SUCCESS ||
          image->QueryDoubleAttribute("top", &top) != TIXML_SUCCESS ||
          image->QueryDoubleAttribute("right", &right) != TIXML_SUCCESS ||
          image->QueryDoubleAttribute("bottom", &bottom) != TIXML_SUCCESS)
        fail(std::string("incomplete image in ") + filename);
      rect r{to_pixel(left, side, name), to_pixel(top, side, name),
             to_pixel(right, side, name), to_pixel(bottom, side, name)};
      if (r.x1 <= r.x0 || r.y1 <= r.y0) fail(std::string("empty sprite ") + name);
      if (strncmp(name, "blur", 4) == 0)
        draw_glow(p, r);
      else if (strcmp(name, "player_over") == 0)
        draw_player_over(p, r);
      else if (strcmp(name, "box_health") == 0)
        draw_box_health(p, r);
      else
        fail(std::string("no drawing for sprite ") + name);
    }

    std::string out = std::string(argv[2]) + "/" + filename;
    unsigned error = lodepng_encode32_file(out.c_str(), p.rgba.data(), side, side);
    if (error) fail(out + ": " + lodepng_error_text(error));
  }
  return 0;
}
