// Reads the 40 x 24 text screen back out of a screenshot, cell by cell, by matching each
// cell's lit pixels against the glyphs of the text-screen font.
#ifndef VELL_E2E_SCREEN_READER_H
#define VELL_E2E_SCREEN_READER_H

#include <string>

#include "e2e/harness/harness.h"

namespace e2e {

struct text_grid {
  unsigned char cell[24][40];  // character code, bit 7 for inverse video

  // Row y as plain characters (inverse bits dropped), from column x for n cells.
  std::string row(int y, int x = 0, int n = 40) const;
  bool inverse(int x, int y) const { return (cell[y][x] & 0x80) != 0; }
  // True when row y holds text at column x.
  bool has(int y, int x, const std::string& text) const { return row(y, x, (int)text.size()) == text; }
};

// Decodes the text screen of a window that fills the screenshot, using the font image
// at font_png (english.png). A cell whose pixels match no glyph reads as '?'.
text_grid read_text_screen(const image& shot, const std::string& font_png);

// The text screen's scale for a window size: the largest whole multiple of 280 x 192.
int text_screen_scale(int width, int height);

}  // namespace e2e

#endif
