/*
 * Checks ui_font_size where truncation changes the result: 755 x 18 / 800 is 16.99 and gives 16,
 * 756 gives 17.01 and so 17.
 */
#include <gtest/gtest.h>

#include "text/font.h"

TEST(UiFontSize, EighteenPixelsPer800NeverBelowSixteen) {
  const struct {
    int window_h, size;
  } cases[] = {{480, 16}, {600, 16}, {755, 16}, {756, 17}, {768, 17},
               {800, 18}, {1080, 24}, {1200, 27}, {2160, 48}};
  for (const auto& c : cases) EXPECT_EQ(c.size, ui_font_size(c.window_h)) << c.window_h;
}
