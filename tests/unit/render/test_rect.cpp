#include <gtest/gtest.h>

#include "render/rect.h"

static void expect_rect(cpRect r, double x, double y, double hw, double hh) {
  EXPECT_DOUBLE_EQ(r.x, x);
  EXPECT_DOUBLE_EQ(r.y, y);
  EXPECT_DOUBLE_EQ(r.hw, hw);
  EXPECT_DOUBLE_EQ(r.hh, hh);
}

TEST(Rect, BoundsTakeCornersInEitherOrder) {
  expect_rect(cpbounds(cpv(3, 1), cpv(1, -1)), 2, 0, 1, 1);
  expect_rect(cpbounds(cpv(1, -1), cpv(3, 1)), 2, 0, 1, 1);
}

TEST(Rect, BoundsRoundToSinglePrecision) {
  cpRect r = cpbounds(cpv(0, 0), cpv(0.1, 2));
  EXPECT_EQ(r.x, 0.05000000074505806);
  EXPECT_EQ(r.hw, 0.05000000074505806);
  EXPECT_EQ(r.y, 1);
  EXPECT_EQ(r.hh, 1);
  cpRect third = cpbounds(cpv(0, 0), cpv(4.0 / 3, 2));
  EXPECT_EQ(third.x, 0.6666666865348816);
  EXPECT_EQ(third.hw, 0.6666666865348816);
}

// Values that do not compare as lower, equal or not a number, leave the first corner low.
// A NaN spoils both results of its axis, so the choice shows only in the sign of a zero
// half-extent: +0 / 2 - (-0) / 2 is +0, the other way round -0.
TEST(Rect, BoundsTakeTheFirstCornerAsLowWhenNeitherIsLower) {
  EXPECT_FALSE(std::signbit(cpbounds(cpv(-0.0, 1), cpv(0.0, 3)).hw));
  EXPECT_TRUE(std::signbit(cpbounds(cpv(0.0, 1), cpv(-0.0, 3)).hw));
  cpRect r = cpbounds(cpv(1, 1), cpv(NAN, 3));
  EXPECT_TRUE(std::isnan(r.x) && std::isnan(r.hw));
  EXPECT_EQ(r.y, 2);
  EXPECT_EQ(r.hh, 1);
}

TEST(Rect, Transforms) {
  expect_rect(cpRect{0, 0, 0.5, 1}.inset_fixed(0.3), 0, 0, 0, 0.4);
  expect_rect(cpRect{0, 0, 0.5, 1}.inset_fixed(-0.25), 0, 0, 1, 1.5);
  expect_rect(cpRect{0, 0, NAN, 1}.inset_fixed(0), 0, 0, 0, 1);
  expect_rect(cpRect{1, 1, 1, 1}.scale(cpv(2, 2)), 2, 2, 2, 2);
  expect_rect(cpRect{1, 2, 3, 4}.inset(0.5), 1, 2, 1.5, 2);
  expect_rect(cpRect{1, 2, 3, 4}.translate(cpv(-1, 1)), 0, 3, 3, 4);
}

TEST(Rect, CornersRunClockwiseFromLowerLeft) {
  cpRect r = {0, 0, 1, 2};
  cpVect out[4];
  r.fill(out);
  const cpVect want[4] = {cpv(-1, -2), cpv(-1, 2), cpv(1, 2), cpv(1, -2)};
  for (int k = 0; k < 4; k++) {
    EXPECT_EQ(out[k].x, want[k].x) << k;
    EXPECT_EQ(out[k].y, want[k].y) << k;
    EXPECT_EQ(r.vert(k).x, want[k].x) << k;
    EXPECT_EQ(r.vert(k).y, want[k].y) << k;
  }
  EXPECT_EQ(r.ul().y, 2);
  EXPECT_EQ(r.dl().x, -1);
  EXPECT_EQ(r.dr().x, 1);
  cpBB moved = cpBBadd(cpBBNew(0, 0, 1, 1), cpv(2, 3));
  EXPECT_EQ(moved.l, 2);
  EXPECT_EQ(moved.t, 4);
}
