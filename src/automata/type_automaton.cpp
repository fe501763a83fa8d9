/*
 * Keeps a text screen as one flat array, row after row, with a colour for each cell. The set calls
 * write characters, marking inverse ones with bit 7, and set_centered places a fitted string
 * through them. save_text and load_text carry the characters only, so colours stay as they are.
 */
#include "automata/type_automaton.h"

#include <fstream>

#include "shell/shell.h"

type_automaton::type_automaton() {
  clear();
  visible = true;
}

type_automaton::~type_automaton() {
  // After newtype, cli is already the next screen, which this test leaves in place.
  if (cli == this) cli = nullptr;
  if (next_cli == this) next_cli = nullptr;
}

void type_automaton::clear() {
  for (int i = 0; i < text_cells; i++) {
    text[i] = 0x20;
    colour[i] = 0xFFFFFFFF;
  }
}

// Writes outside the grid are dropped rather than reaching past text.
void type_automaton::set(int x, int y, std::string s, bool inverse) {
  if (y < 0 || y >= text_rows) return;
  for (int i = 0; i < (int)s.size() && x + i <= text_columns - 1; i++) {
    // Starting left of the grid drops leading characters: "HELLO" at x -2 shows "LLO".
    if (x + i < 0) continue;
    unsigned char c = (unsigned char)s[i];
    text[y * text_columns + x + i] = inverse ? (c | 0x80) : c;
  }
}

void type_automaton::set(int x, int y, unsigned char c, bool inverse) {
  if (x < 0 || x >= text_columns || y < 0 || y >= text_rows) return;
  text[y * text_columns + x] = inverse ? (c | 0x80) : c;
}

void type_automaton::set_centered(int x, int y, int width, std::string s, bool fill,
                                  bool inverse) {
  if (fill) {
    int start = y * text_columns + x;
    for (int i = 0; i < width; i++)
      if (start + i >= 0 && start + i < text_cells) text[start + i] = inverse ? 0xA0 : 0x20;
  }
  if (width < 0) width = 0;
  // A cut label keeps its closing bracket: "[START]" in width 5 becomes "[STA]".
  if ((int)s.size() > width) {
    char last = s.empty() ? 0 : s.back();
    s.resize(width);
    if (last == ']' && !s.empty()) s.back() = ']';
  }
  set(x + (width - (int)s.size()) / 2, y, s, inverse);
}

void type_automaton::dump() {}

void type_automaton::save_text(std::string path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return;
  out.write((const char*)text, text_cells);
}

void type_automaton::load_text(std::string path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  // A short file replaces only the leading cells.
  in.read((char*)text, text_cells);
}

void type_automaton::BackOut() {
  Quit(0);
}
