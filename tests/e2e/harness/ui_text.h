// Finds text drawn in the game's UI font (widget labels) in a screenshot, by the shapes
// of its glyphs: the reader renders the string itself with FreeType, as the game's font
// does, and compares it glyph by glyph, allowing for the part of a pixel by which the
// game's text lands between pixels.
#ifndef VELL_E2E_UI_TEXT_H
#define VELL_E2E_UI_TEXT_H

#include <stddef.h>

#include <string>
#include <vector>

#include "e2e/harness/harness.h"

namespace e2e {

// The face size the game picks for a window h pixels high.
int ui_font_size(int window_height);

class ui_text_reader {
 public:
  // Throws std::runtime_error when the face cannot be opened.
  ui_text_reader(const std::string& font_path, int pixel_size);
  ~ui_text_reader();
  ui_text_reader(const ui_text_reader&) = delete;
  ui_text_reader& operator=(const ui_text_reader&) = delete;

  // True when s (UTF-8) is drawn somewhere in shot in a light colour on a dark or grey
  // ground; then (x, y), when given, is the middle of the text on the screen.
  bool find(const image& shot, const std::string& s, int* x = nullptr, int* y = nullptr) const;
  // How many pixels of the screenshot, and of the images made from it, the last find
  // read: its cost, whatever else loads the machine.
  size_t pixels_read() const { return pixels_read_; }

 private:
  struct glyph_box {
    int x0, x1;  // columns of the rendered string the glyph covers
  };
  struct rendering {
    int width = 0, height = 0;
    std::vector<unsigned char> coverage;  // row-major, 0 to 255
    std::vector<glyph_box> glyphs;
  };
  rendering render(const std::string& s) const;

  void* library_ = nullptr;  // FT_Library
  void* face_ = nullptr;     // FT_Face
  mutable size_t pixels_read_ = 0;
};

}  // namespace e2e

#endif
