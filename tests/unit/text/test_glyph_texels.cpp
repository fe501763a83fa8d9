// Glyph bitmaps become atlas texels, and atlases get their size, without any GL.
#include <gtest/gtest.h>

#include <vector>

#include "text/texture_font.h"

namespace {

std::vector<unsigned char> texels_of(unsigned char* buffer, unsigned width, unsigned rows,
                                     int pitch) {
  FT_Bitmap bitmap = {};
  bitmap.width = width;
  bitmap.rows = rows;
  bitmap.pitch = pitch;
  bitmap.buffer = buffer;
  bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
  std::vector<unsigned char> texels;
  vell::glyph_texels(bitmap, texels);
  return texels;
}

std::vector<unsigned char> premultiplied(std::vector<unsigned char> coverage) {
  std::vector<unsigned char> out;
  for (unsigned char c : coverage) out.insert(out.end(), {c, c, c, c});
  return out;
}

TEST(GlyphTexels, PaddedRowsAreReadByPitch) {
  unsigned char buffer[] = {1, 2, 3, 99, 4, 5, 6, 99};
  EXPECT_EQ(premultiplied({1, 2, 3, 4, 5, 6}), texels_of(buffer, 3, 2, 4));
}

TEST(GlyphTexels, UpwardRowsComeOutTopFirst) {
  unsigned char buffer[] = {4, 5, 6, 99, 1, 2, 3, 99};  // bottom row first in memory
  EXPECT_EQ(premultiplied({1, 2, 3, 4, 5, 6}), texels_of(buffer, 3, 2, -4));
}

TEST(GlyphTexels, CoverageFillsAllFourBytes) {
  unsigned char buffer[] = {0, 128, 255};
  EXPECT_EQ(premultiplied({0, 128, 255}), texels_of(buffer, 3, 1, 3));
}

TEST(GlyphAtlasSize, WideForWhatIsLeftTallForTheWholeFace) {
  GLsizei w = 0, h = 0;
  // 6 + 10 x 100 = 1006 wide; 101 cells a row; one row of 12.
  vell::glyph_atlas_size(10, 12, 100, 100, 4096, &w, &h);
  EXPECT_EQ(1024, w);
  EXPECT_EQ(16, h);
  // Fewer glyphs left: narrower, but as tall as the face's count needs (200 / 50 + 1 rows).
  vell::glyph_atlas_size(10, 12, 40, 200, 4096, &w, &h);
  EXPECT_EQ(512, w);
  EXPECT_EQ(64, h);
  // Both capped by the GL limit.
  vell::glyph_atlas_size(51, 23, 6000, 6000, 2048, &w, &h);
  EXPECT_EQ(2048, w);
  EXPECT_EQ(2048, h);
}

TEST(GlyphAtlasSize, ARowAlwaysHoldsOneCell) {
  GLsizei w = 0, h = 0;
  // Nothing left to come: still room for one cell.
  vell::glyph_atlas_size(10, 12, 0, 5, 4096, &w, &h);
  EXPECT_GE(w, 2 * 3 + 10);
  EXPECT_EQ(128, h);  // one glyph a row: (5 + 1) x 12
  // A cell wider than the limit: one glyph a row rather than none.
  vell::glyph_atlas_size(3000, 12, 7, 7, 1024, &w, &h);
  EXPECT_EQ(1024, w);
  EXPECT_EQ(128, h);  // (7 + 1) x 12
}

}  // namespace
