#include <gtest/gtest.h>

#include "shell/shell.h"

namespace {

// Two pads of one make: both are listed, and the name leads to the later one.
TEST(Joysticks, TwoDevicesWithOneNameKeepBothAndTheNameTakesTheLater) {
  joysticks.clear();
  joysticks_by_name.clear();
  add_joysticks({"Pad", "Stick", "Pad", nullptr});
  ASSERT_EQ(joysticks.size(), 4u);
  const char* names[] = {"Pad", "Stick", "Pad", ""};
  for (int i = 0; i < 4; i++) EXPECT_EQ(joysticks[i].name, names[i]) << i;
  EXPECT_EQ(joysticks_by_name.size(), 3u);
  EXPECT_EQ(joysticks_by_name["Pad"], 2);
  EXPECT_EQ(joysticks_by_name["Stick"], 1);
  EXPECT_EQ(joysticks_by_name[""], 3);
  joysticks.clear();
  joysticks_by_name.clear();
}

}  // namespace
