#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "shell/resource.h"
#include "texture/slice.h"

// The generated text-screen font as the display start-up finds it.
class Font : public ::testing::Test {
 protected:
  static slice* font;
  static void SetUpTestSuite() {
    char path[512];
    internalPath(path, "english.png", 0, 0);
    ASSERT_STRNE(path, "");
    font = new slice;
    font->consume(path, false);
  }
  static void TearDownTestSuite() { delete font; }

  // Texel (x, y) of the 8 x 8 cell of glyph g.
  static uint32_t texel(int g, int x, int y) {
    return font->pixels[g % 16 * 8 + x][g / 16 * 8 + y];
  }
  static std::vector<uint32_t> cell(int g) {
    std::vector<uint32_t> out;
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) out.push_back(texel(g, x, y));
    return out;
  }
  static int lit(int g) {
    int n = 0;
    for (uint32_t t : cell(g)) n += t != 0;
    return n;
  }
};
slice* Font::font = nullptr;

const uint32_t white = 0xFFFFFFFF, black = 0x000000FF;

TEST_F(Font, IsA16By16GridOfWhiteClearOrBlackTexels) {
  ASSERT_EQ(font->w, 128);
  ASSERT_EQ(font->h, 128);
  for (int x = 0; x < 128; x++)
    for (int y = 0; y < 128; y++) {
      uint32_t t = font->pixels[x][y];
      ASSERT_TRUE(t == 0 || t == white || t == black) << x << "," << y << ": " << std::hex << t;
    }
}

TEST_F(Font, PlainGlyphsKeepToTheLeftSevenColumns) {
  for (int g = 0; g < 128; g++)
    for (int y = 0; y < 8; y++) EXPECT_EQ(texel(g, 7, y), 0u) << g << " row " << y;
}

TEST_F(Font, EveryPrintableGlyphIsDrawnAndDistinct) {
  EXPECT_EQ(lit(' '), 0);
  for (int g = 0; g < 32; g++) EXPECT_EQ(lit(g), 0) << g;
  std::set<std::vector<uint32_t>> shapes;
  for (int g = '!'; g <= '~'; g++) {
    EXPECT_GT(lit(g), 0) << (char)g;
    shapes.insert(cell(g));
  }
  EXPECT_EQ(shapes.size(), 94u);
  EXPECT_NE(cell('0'), cell('O'));
  EXPECT_NE(cell('l'), cell('1'));
  // A few shapes by heart: the bar of '-' across the middle, '.' on the last caps row,
  // 'T' full across its top.
  for (int x = 1; x <= 5; x++) EXPECT_EQ(texel('-', x, 3), white) << x;
  EXPECT_EQ(texel('.', 3, 6), white);
  EXPECT_EQ(lit('.'), 1);
  for (int x = 1; x <= 5; x++) EXPECT_EQ(texel('T', x, 0), white) << x;
}

TEST_F(Font, CursorAndInverseCells) {
  // 0x7F: a solid block over the seven columns the renderer shows.
  for (int y = 0; y < 8; y++)
    for (int x = 0; x < 7; x++) EXPECT_EQ(texel(0x7F, x, y), white);
  // The inverse space is solid across the whole cell, and every inverse glyph is opaque
  // wherever it is: a dark letter on a light cell, with nothing showing through.
  for (uint32_t t : cell(0xA0)) EXPECT_EQ(t, white);
  for (int g = 0; g < 128; g++) {
    std::vector<uint32_t> plain = cell(g), inverse = cell(g + 128);
    for (int i = 0; i < 64; i++)
      ASSERT_EQ(inverse[i], plain[i] ? black : white) << "glyph " << g << " texel " << i;
  }
}
