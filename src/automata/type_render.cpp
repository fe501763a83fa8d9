// How a text screen draws itself, and the page editor.
#include "automata/type_automaton.h"

#include "render/pile.h"
#include "texture/slice.h"

static texture_slice* type_font = nullptr;
static double type_screen_height = 0;

void type_render_set_font(texture_slice* font, double screen_height) {
  type_font = font;
  type_screen_height = screen_height;
}

void clipush(draw_all& list, int col, int row, unsigned char ch, unsigned int colour) {
  double h = type_screen_height;
  // The cell keeps the font's 7 x 8 shape and the grid is centred on the origin: with h = 0.96, w
  // is 0.07 and d is -0.08, so x runs from -1.4 to 1.4 and y from 0.96 down to -0.96.
  double w = h * 7 / 96;
  double d = -h / 12;
  double x0 = -20 * w + col * w;
  double y0 = h / 12 * 12 + row * d;
  // The page is a 16 x 16 grid of glyphs, each using 7/8 of its square's width: 65 is column 1,
  // row 4, so left is 0.0625 and top 0.25. Codes with bit 7 set come from rows 8 to 15.
  float left = (float)(ch % 16) / 16, top = (float)(ch / 16) / 16;
  float right = left + 7.0f / 128, bottom = top + 1.0f / 16;
  float uv[8] = {left, top, left, bottom, right, bottom, right, top};
  list.textured.push((float)x0, (float)y0, (float)(x0 + w), (float)(y0 + d), true, colour, uv);
}

void type_automaton::draw() {
  scratch[0].clear();
  for (int row = 0; row < text_rows; row++)
    for (int col = 0; col < text_columns; col++) {
      int i = row * text_columns + col;
      if (text[i] != 0x20) clipush(scratch[0], col, row, text[i], colour[i]);
    }
  scratch[0].texture = type_font ? type_font->texture : 0;
  scratch[0].has_color = true;
  display_arrays(0, false);
}

void freetype_automaton::draw() {
  type_automaton::draw();
  if (!show_cursor) return;
  scratch[0].clear();
  clipush(scratch[0], cursor_x, cursor_y, inverse ? 255 : 127, 0xFFFFFFFF);
  scratch[0].has_color = true;
  display_arrays(0, false);
}

// A column overflow carries into the row before the row itself wraps: a step right from (39, 23)
// gives (0, 24), then (0, 0). Steps of one thus keep the cursor on the grid, which input() relies
// on when it indexes text.
void freetype_automaton::next(int dx, int dy) {
  cursor_x += dx;
  cursor_y += dy;
  if (cursor_x > text_columns - 1) {
    cursor_x = 0;
    cursor_y++;
  }
  if (cursor_x < 0) {
    cursor_x = text_columns - 1;
    cursor_y--;
  }
  if (cursor_y > text_rows - 1) cursor_y = 0;
  else if (cursor_y < 0) cursor_y = text_rows - 1;
}

void freetype_automaton::input(SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  SDLKey sym = event.key.keysym.sym;
  bool down = event.type == SDL_KEYDOWN;
  unsigned char& cell = text[cursor_y * text_columns + cursor_x];
  if (sym == SDLK_LCTRL) {
    // Digits typed under Ctrl build a decimal code in this cell, so it must start from 0; the
    // release moves on.
    if (down) cell = 0;  // a code starts
    else next(1, 0);
    return;
  }
  if (!down) return;
  if (event.key.keysym.mod & KMOD_CTRL) {  // as it was when the key went down
    // 6 then 5 gives 6, then 65; 3, 0, 0 ends at 300 % 256 = 44.
    if (sym >= SDLK_0 && sym <= SDLK_9) cell = (unsigned char)((cell * 10 + (sym - SDLK_0)) % 256);
    return;
  }
  switch (sym) {
    case SDLK_F1: save_text("ascii.obj"); break;
    case SDLK_F2: load_text("ascii.obj"); break;
    case SDLK_F3: inverse = !inverse; break;
    case SDLK_F4: show_cursor = !show_cursor; break;
    case SDLK_LEFT: case SDLK_BACKSPACE: next(-1, 0); break;
    case SDLK_RIGHT: next(1, 0); break;
    case SDLK_UP: next(0, -1); break;
    case SDLK_DOWN: next(0, 1); break;
    case SDLK_RETURN:
      next(0, 1);
      cursor_x = 0;
      break;
    // Listed so that default does not overwrite the cell for them.
    case SDLK_CAPSLOCK: case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LMETA: break;
    default: {
      unsigned char c = (unsigned char)(event.key.keysym.unicode & 0xFF);
      cell = inverse ? (unsigned char)(c | 0x80) : c;
      next(1, 0);
    }
  }
}
