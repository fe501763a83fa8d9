#include <gtest/gtest.h>

#include "texture/atlas.h"

TEST(AtlasPixels, GlowPageShiftsColourIntoTheLowBytes) {
  slice s;
  s.init(3, 1);
  s.pixels[0][0] = 0x0A141E28;  // bytes 10, 20, 30, 40
  s.pixels[1][0] = 0xFFFFFFFF;
  s.pixels[2][0] = 0x000000FF;
  glow_pixels(&s);
  EXPECT_EQ(s.pixels[0][0], 0x000A141Eu);  // bytes 0, 10, 20, 30
  EXPECT_EQ(s.pixels[1][0], 0x00FFFFFFu);
  EXPECT_EQ(s.pixels[2][0], 0u);
}

TEST(AtlasPixels, OtherPagesClearOnlyFullyTransparentPixels) {
  slice s;
  s.init(2, 2);
  s.pixels[0][0] = 0x0A141E00;  // alpha 0: cleared
  s.pixels[1][0] = 0x0A141E01;  // alpha 1: kept
  s.pixels[0][1] = 0x000000FF;
  s.pixels[1][1] = 0xFFFFFF00;
  clear_transparent_pixels(&s);
  EXPECT_EQ(s.pixels[0][0], 0u);
  EXPECT_EQ(s.pixels[1][0], 0x0A141E01u);
  EXPECT_EQ(s.pixels[0][1], 0x000000FFu);
  EXPECT_EQ(s.pixels[1][1], 0u);
}

TEST(AtlasRequire, FindsThePageOrEndsNamingIt) {
  atlas_map atlases(100);
  texture_atlas interface;
  atlases["interface-1.png"] = &interface;
  EXPECT_EQ(atlas_require(atlases, "interface-1.png"), &interface);
  EXPECT_EXIT(atlas_require(atlases, "glows-1.png"), ::testing::ExitedWithCode(1),
              "Could not open file:\nglows-1.png\n");
}
