// The 40 x 24 character screen every mode draws on, and its 960-byte page files.
#ifndef VELL_TYPE_AUTOMATON_H
#define VELL_TYPE_AUTOMATON_H

#include <stdint.h>
#include <string>

#include "automata/automaton.h"

const int text_columns = 40;
const int text_rows = 24;
const int text_cells = text_columns * text_rows;

class type_automaton : public event_automaton {
 public:
  unsigned char text[text_cells];  // bits 0-6 the character, bit 7 inverse video
  uint32_t colour[text_cells];     // packed colour per cell

  type_automaton();
  ~type_automaton() override;

  void draw() override;  // every cell but the plain space, in one batch
  void clear();
  void set(int x, int y, std::string s, bool inverse);
  void set(int x, int y, unsigned char c, bool inverse);
  void set_centered(int x, int y, int width, std::string s, bool fill, bool inverse);
  void dump();
  void save_text(std::string path);
  void load_text(std::string path);
  virtual void BackOut();
};

class texture_slice;
// The font page the text screens draw with, and the screen's height as a fraction of
// the window's, which sets the cell size; display_init hands both over once it has
// loaded the page and measured the window. Until then screens draw untextured.
void type_render_set_font(texture_slice* font, double screen_height);

// Appends the quad of cell (col, row) showing glyph ch to list's textured pile.
struct draw_all;
void clipush(draw_all& list, int col, int row, unsigned char ch, unsigned int colour);

// The page editor: a text screen with a cursor on which pages are typed and saved.
class freetype_automaton : public type_automaton {
 public:
  int cursor_x = 0, cursor_y = 0;
  bool inverse = false;
  bool show_cursor = true;

  void draw() override;
  void input(SDL_Event& event) override;
  void next(int dx, int dy);
};

#endif
