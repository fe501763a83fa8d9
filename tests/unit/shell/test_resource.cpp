/*
 * Exercises internalPath, which formats a name printf-style and writes its path under the data
 * folder into the caller's buffer, or an empty string plus a NOT FOUND line on stdout.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <fstream>
#include <string>

#include "shell/resource.h"

namespace {

// The build lays the resource folder out beside the test programs; the UI font is
// always there.
TEST(ResourcePath, FindsAFileInTheDataFolder) {
  char first[512], second[512];
  internalPath(first, "DroidSans.ttf", 0, 0);
  internalPath(second, "DroidSans.ttf", 0, 0);
  ASSERT_NE(first[0], 0);
  EXPECT_STREQ(first, second);
  EXPECT_TRUE(std::ifstream(first).good());
  EXPECT_NE(strstr(first, "/data/DroidSans.ttf"), nullptr);
}

TEST(ResourcePath, FormatsTheNameWithItsArguments) {
  char path[512];
  // The two characters fill the two %c places, giving DroidSans.ttf.
  internalPath(path, "%croidSans.tt%c", 'D', 'f');
  EXPECT_NE(strstr(path, "/data/DroidSans.ttf"), nullptr);
}

TEST(ResourcePath, MissingOrEscapingNamesAreNotFound) {
  // "../data/DroidSans.ttf" would lead back to a file that exists, so its refusal rests on the
  // form of the name, not on absence.
  const char* names[] = {"no-such-file.png", "", "../data/DroidSans.ttf", "data/DroidSans.ttf",
                         "/etc/passwd", "..", "."};
  for (const char* name : names) {
    // Starts non-empty, so an empty result shows that the call cleared it.
    char path[512] = "unchanged";
    ::testing::internal::CaptureStdout();
    internalPath(path, name, 0, 0);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(path[0], 0) << name;
    EXPECT_EQ(out, std::string("NOT FOUND ") + name + "\n") << name;
  }
}

}  // namespace
