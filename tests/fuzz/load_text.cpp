// Text-screen pages: any bytes read as a page, then every cell laid out as the screen
// draws it (into a list of our own: nothing reaches a display).
#include <stddef.h>
#include <stdint.h>

#include "automata/type_automaton.h"
#include "fuzz/support/fuzz_file.h"
#include "render/pile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz_file("page.obj", data, size);
  static type_automaton page;
  page.clear();
  page.load_text(path);
  static draw_all list;  // cleared, its storage kept, as the screen's own list is
  list.clear();
  for (int row = 0; row < text_rows; row++)
    for (int col = 0; col < text_columns; col++) {
      int i = row * text_columns + col;
      clipush(list, col, row, page.text[i], page.colour[i]);
    }
  return 0;
}
