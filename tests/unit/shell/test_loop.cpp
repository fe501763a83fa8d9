/*
 * Runs loop_decide over elapsed times around its thresholds: 0 to 10 sleep for 11 minus the time,
 * 11 and 12 poll, 13 and above draw.
 */
#include <gtest/gtest.h>

#include "shell/shell.h"

TEST(FrameLoop, DrawsAfterTwelveSleepsUpToTenPollsBetween) {
  struct { int32_t since; loop_action action; int sleep; } cases[] = {
      {0, LOOP_SLEEP, 11}, {1, LOOP_SLEEP, 10}, {10, LOOP_SLEEP, 1}, {11, LOOP_POLL, -1},
      {12, LOOP_POLL, -1}, {13, LOOP_DRAW, -1}, {500, LOOP_DRAW, -1},
      {100000, LOOP_DRAW, -1},  // the first pass: the clock has run since SDL started
  };
  for (auto c : cases) {
    // Poll and draw rows expect this -1 back, so only a sleep row yields a duration.
    int sleep = -1;
    EXPECT_EQ(loop_decide(c.since, &sleep), c.action) << c.since;
    EXPECT_EQ(sleep, c.sleep) << c.since;
  }
}
