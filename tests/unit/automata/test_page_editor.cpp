/*
 * Feeds made-up key events to the page editor and checks the cursor, the cells and the saved page.
 * Each test builds its own editor. press() sends a key's down and up together, while the Ctrl test
 * sends them apart, because other keys must arrive in between.
 */
#include <gtest/gtest.h>

#include "automata/type_automaton.h"
#include "common/sdl_events.h"

namespace {

void press(freetype_automaton& ed, SDLKey sym, Uint16 unicode = 0) {
  SDL_Event down = key_event(true, sym, unicode), up = key_event(false, sym, unicode);
  ed.input(down);
  ed.input(up);
}

TEST(PageEditor, CursorWrapsAroundTheGrid) {
  // Typing at column 39 goes on at column 0 of the next row, and from row 23 back at row 0; Up and
  // Down wrap within their column.
  struct { int x, y; SDLKey key; Uint16 unicode; int to_x, to_y; } cases[] = {
      {39, 5, SDLK_a, 'a', 0, 6},   {39, 23, SDLK_a, 'a', 0, 0}, {0, 0, SDLK_LEFT, 0, 39, 23},
      {7, 0, SDLK_UP, 0, 7, 23},    {7, 23, SDLK_DOWN, 0, 7, 0}, {12, 4, SDLK_RETURN, 13, 0, 5},
      {5, 5, SDLK_BACKSPACE, 8, 4, 5}, {5, 5, SDLK_LSHIFT, 0, 5, 5},
  };
  for (auto c : cases) {
    freetype_automaton ed;
    ed.cursor_x = c.x;
    ed.cursor_y = c.y;
    press(ed, c.key, c.unicode);
    EXPECT_EQ(ed.cursor_x, c.to_x) << c.key << " at " << c.x << "," << c.y;
    EXPECT_EQ(ed.cursor_y, c.to_y) << c.key << " at " << c.x << "," << c.y;
  }
}

TEST(PageEditor, TypingWritesAndBackspaceDoesNotErase) {
  freetype_automaton ed;
  press(ed, SDLK_h, 'h');
  press(ed, SDLK_F3);  // inverse from here on
  press(ed, SDLK_i, 'i');
  press(ed, SDLK_BACKSPACE, 8);
  EXPECT_EQ(ed.text[0], 'h');
  EXPECT_EQ(ed.text[1], 'i' | 0x80);
  EXPECT_EQ(ed.cursor_x, 1);
}

// Ctrl is the event's own: the live modifier state may already have moved on.
TEST(PageEditor, LeftCtrlTypesACodeInDecimal) {
  freetype_automaton ed;
  ed.text[0] = 'z';
  SDL_Event down = key_event(true, SDLK_LCTRL), up = key_event(false, SDLK_LCTRL);
  down.key.keysym.mod = KMOD_LCTRL;
  ed.input(down);
  // The digits build up 3, 30, 300, and the cell keeps the low byte, 300 - 256 = 44.
  for (SDLKey d : {SDLK_3, SDLK_0, SDLK_0}) {
    SDL_Event e = key_event(true, d, '0' + (d - SDLK_0));
    e.key.keysym.mod = KMOD_LCTRL;
    ed.input(e);
  }
  SDL_Event other = key_event(true, SDLK_q, 'q');
  other.key.keysym.mod = KMOD_RCTRL;
  ed.input(other);  // ignored while Ctrl is held
  ed.input(up);
  EXPECT_EQ(ed.text[0], 44);  // 300 mod 256
  EXPECT_EQ(ed.cursor_x, 1);

  SDL_SetModState(KMOD_LCTRL);  // held now, but not when this key went down
  press(ed, SDLK_w, 'w');
  // The modifier state is global to SDL, so it is put back for later tests.
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(ed.text[1], 'w');
  EXPECT_EQ(ed.cursor_x, 2);
}

TEST(PageEditor, PagesSaveAndLoadInTheWorkingDirectory) {
  freetype_automaton ed;
  press(ed, SDLK_x, 'x');
  press(ed, SDLK_F1);
  // Blanks the cell after the save, so the 'x' expected below has to come from the file.
  ed.text[0] = ' ';
  press(ed, SDLK_F2);
  EXPECT_EQ(ed.text[0], 'x');
  remove("ascii.obj");
}

}  // namespace
