#include "e2e/harness/screen_reader.h"

#include <stdint.h>
#include <stdexcept>
#include <vector>

#include <lodepng.h>

namespace e2e {

namespace {

// 56 bits: the 7 x 8 pixels a cell shows, row by row.
typedef uint64_t pattern;

struct font {
  pattern glyph[256];
};

const font& load_font(const std::string& path) {
  static std::string loaded;
  static font f;
  if (loaded == path) return f;
  std::vector<unsigned char> png;
  unsigned w, h;
  if (lodepng::decode(png, w, h, path) || w != 128 || h != 128)
    throw std::runtime_error("cannot read the text-screen font " + path);
  for (int g = 0; g < 256; g++) {
    pattern p = 0;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 7; x++) {
        size_t at = (((g / 16) * 8 + y) * 128 + (g % 16) * 8 + x) * 4;
        // Lit where white: inverse glyphs are opaque, their letters black.
        if (png[at] > 127 && png[at + 3] > 127) p |= (pattern)1 << (y * 7 + x);
      }
    f.glyph[g] = p;
  }
  loaded = path;
  return f;
}

int bits(pattern p) { return __builtin_popcountll(p); }

// Printable glyphs first, then their inverse forms, so that of two glyphs that look
// alike in the seven columns shown the ordinary one is read: a blank reads as a space
// and a solid block as an inverse space.
const std::vector<int>& search_order() {
  static std::vector<int> order;
  if (order.empty()) {
    for (int g = 32; g < 127; g++) order.push_back(g);
    for (int g = 160; g < 255; g++) order.push_back(g);
    for (int g : {127, 255}) order.push_back(g);
    for (int g = 0; g < 32; g++) order.push_back(g);
    for (int g = 128; g < 160; g++) order.push_back(g);
  }
  return order;
}

bool lit(const rgba& c) { return c.r > 160 && c.g > 160 && c.b > 160; }

}  // namespace

int text_screen_scale(int width, int height) {
  int m = width / 280, n = height / 192;
  return m < n ? m : n;
}

std::string text_grid::row(int y, int x, int n) const {
  std::string s;
  for (int i = x; i < x + n && i < 40; i++) s += (char)(cell[y][i] & 0x7F);
  return s;
}

text_grid read_text_screen(const image& shot, const std::string& font_png) {
  const font& f = load_font(font_png);
  int m = text_screen_scale(shot.width, shot.height);
  if (m < 1) throw std::runtime_error("window too small for the text screen");
  int left = (shot.width - 280 * m) / 2, top = (shot.height - 192 * m) / 2;
  text_grid grid;
  for (int cy = 0; cy < 24; cy++)
    for (int cx = 0; cx < 40; cx++) {
      pattern p = 0;
      for (int y = 0; y < 8; y++)
        for (int x = 0; x < 7; x++) {
          int px = left + (cx * 7 + x) * m + m / 2, py = top + (cy * 8 + y) * m + m / 2;
          if (lit(shot.at(px, py))) p |= (pattern)1 << (y * 7 + x);
        }
      int best = -1, best_distance = 57;
      for (int g : search_order()) {
        int d = bits(p ^ f.glyph[g]);
        if (d < best_distance) {
          best = g;
          best_distance = d;
        }
      }
      grid.cell[cy][cx] = best_distance == 0 ? (unsigned char)best : '?';
    }
  return grid;
}

}  // namespace e2e
