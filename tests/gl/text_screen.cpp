// A text screen turns its cells into textured quads: where they stand, which glyph each
// shows, which cells are skipped, and the page editor's cursor.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "automata/type_automaton.h"
#include "render/pile.h"
#include "gl/support/gl_window.h"

namespace {

// One vertex of a textured quad with the colour slot: x, y, colour, u, v.
struct vertex {
  float x, y;
  uint32_t colour;
  float u, v;
};

std::vector<vertex> drawn_vertices() {
  const quadpile& q = scratch[0].textured;
  std::vector<vertex> out(q.size() / 5);
  memcpy(out.data(), q.data(), out.size() * sizeof(vertex));
  return out;
}

class TextScreenDrawing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(640, 480);
  }
  void SetUp() override {
    gltest::reset_state();
    type_render_set_font(nullptr, 0.5);  // the screen half the window high
  }
};

TEST_F(TextScreenDrawing, CellsBecomeGlyphQuadsAndOnlyPlainSpacesAreSkipped) {
  const double h = 0.5, w = h * 7 / 96;
  type_automaton screen;
  screen.text[0] = 'A';                                   // cell (0, 0)
  screen.text[5 * text_columns + 5] = 0x20;               // skipped
  screen.text[23 * text_columns + 39] = 0xA0;             // the inverse space is drawn
  screen.colour[0] = 0x11223344;
  screen.draw();
  std::vector<vertex> v = drawn_vertices();
  ASSERT_EQ(v.size(), 8u);
  EXPECT_TRUE(scratch[0].has_color);

  // 'A' is glyph 65: column 1, row 4 of the 16 x 16 grid, 7/8 of a cell wide.
  const struct {
    float x, y, u, v;
  } first[4] = {{(float)(-20 * w), (float)h, 0.0625f, 0.25f},
                {(float)(-20 * w), (float)(h - h / 12), 0.0625f, 0.3125f},
                {(float)(-19 * w), (float)(h - h / 12), 0.1171875f, 0.3125f},
                {(float)(-19 * w), (float)h, 0.1171875f, 0.25f}};
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    EXPECT_FLOAT_EQ(v[k].x, first[k].x);
    EXPECT_FLOAT_EQ(v[k].y, first[k].y);
    EXPECT_EQ(v[k].u, first[k].u);
    EXPECT_EQ(v[k].v, first[k].v);
    EXPECT_EQ(v[k].colour, 0x11223344u);
  }
  // Cell (39, 23) ends at the lower-right corner (20 w, -h); glyph 0xA0 is column 0, row 10.
  EXPECT_NEAR(v[6].x, 20 * w, 1e-6);
  EXPECT_NEAR(v[6].y, -h, 1e-6);
  EXPECT_EQ(v[4].u, 0.0f);
  EXPECT_EQ(v[4].v, 0.625f);
}

TEST_F(TextScreenDrawing, TheEditorCursorIsGlyph127Or255InWhite) {
  const struct {
    bool inverse;
    float top;
  } cases[] = {{false, 7.0f / 16}, {true, 15.0f / 16}};
  for (const auto& c : cases) {
    freetype_automaton editor;
    editor.cursor_x = 3;
    editor.cursor_y = 2;
    editor.inverse = c.inverse;
    editor.text[0] = 'A';
    editor.draw();
    std::vector<vertex> v = drawn_vertices();  // the cursor is drawn on its own
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].u, 15.0f / 16) << c.inverse;
    EXPECT_EQ(v[0].v, c.top) << c.inverse;
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(v[0].x, (float)(-17 * 0.5 * 7 / 96));
    EXPECT_FLOAT_EQ(v[0].y, (float)(0.5 - 2 * 0.5 / 12));
    editor.show_cursor = false;
    editor.draw();
    EXPECT_EQ(drawn_vertices().size(), 4u);  // only the 'A'
  }
}

}  // namespace
