/*
 * Checks how a window size becomes a layout: a 280 by 192 text screen at a whole scale, and an
 * arena that fills the window.
 */
#include <gtest/gtest.h>

#include "display/display.h"

TEST(DisplayGeometry, TextScreenTakesTheLargestWholeScale) {
  // The scale is the smaller of w / 280 and h / 192, rounded down: 561x383 gives 2 and 1, so 1,
  // and 279 is too narrow for even one.
  const struct {
    int w, h, scale;
  } cases[] = {{1440, 900, 4}, {1024, 768, 3}, {560, 400, 2}, {561, 383, 1}, {279, 1000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    display_geometry g = display_geometry_for(c.w, c.h);
    EXPECT_EQ(c.scale, g.scale);
    EXPECT_EQ(280 * c.scale, g.col40w);
    EXPECT_EQ(192 * c.scale, g.col40h);
    EXPECT_DOUBLE_EQ(280.0 * c.scale / c.w, g.col40wp);
    EXPECT_DOUBLE_EQ(192.0 * c.scale / c.h, g.col40hp);
    // The arena is the whole window, in UI units and in pixels.
    EXPECT_EQ(c.w, g.arenaw);
    EXPECT_EQ(c.h, g.arenah);
    EXPECT_DOUBLE_EQ((double)c.w / c.h, g.screen.hw);
    EXPECT_EQ(1.0, g.screen.hh);
    EXPECT_EQ(0.0, g.screen.x);
    EXPECT_EQ(0.0, g.screen.y);
    EXPECT_EQ(g.screen.hw, g.arena.hw);
    EXPECT_EQ(g.screen.hh, g.arena.hh);
  }
  EXPECT_NEAR(0.85333, display_geometry_for(1440, 900).col40hp, 1e-5);
  EXPECT_EQ(0.75, display_geometry_for(1024, 768).col40hp);
}
