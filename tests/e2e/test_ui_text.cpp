// The UI-text reader's cost on the screens it meets. A scenario polls it with a deadline,
// so a look that takes seconds where the screen is bright (the title page's white bar,
// a block of the text screen) runs a wait out before it has looked twice.
#include <gtest/gtest.h>

#include "e2e/harness/ui_text.h"

using namespace e2e;

namespace {

image screen(int width, int height) {
  image shot;
  shot.width = width;
  shot.height = height;
  shot.pixels.assign((size_t)width * height * 4, 0);
  for (size_t i = 3; i < shot.pixels.size(); i += 4) shot.pixels[i] = 255;
  return shot;
}

// A white rectangle, as the title page's bar at the top.
void fill_white(image& shot, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      for (int c = 0; c < 3; c++) shot.pixels[((size_t)y * shot.width + x) * 4 + c] = 255;
}

size_t pixels_to_find(const ui_text_reader& ui, const image& shot, const std::string& s) {
  EXPECT_FALSE(ui.find(shot, s));
  return ui.pixels_read();
}

TEST(UiTextReader, ABrightScreenCostsAboutWhatADarkOneDoes) {
  ui_text_reader ui(VELL_DATA "/DroidSans.ttf", ui_font_size(800));
  image dark = screen(1280, 800), bright = screen(1280, 800);
  fill_white(bright, 80, 48, 1200, 144);
  for (const char* s : {"Player 1 should use:", "Keyboard"}) {
    const size_t on_dark = pixels_to_find(ui, dark, s), on_bright = pixels_to_find(ui, bright, s);
    printf("\"%s\": %zu pixels read on the bright screen, %zu on the dark one\n", s, on_bright,
           on_dark);
    EXPECT_LT(on_bright, 2 * on_dark) << "\"" << s << "\": pixels read";
  }
}

}  // namespace
