// How the fatal screen breaks its message into lines, measured with a stand-in font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/bombbox.h"

namespace {

// Every character 10 pixels wide; against a 100-pixel reference a line may be 172
// pixels wide, so 17 characters fit and the 18th starts the next line.
float ten_each(const char* s) {
  return 10.0f * (float)strlen(s);
}

struct case_ {
  const char* name;
  std::string message;
  std::vector<std::string> lines;
};

void PrintTo(const case_& c, std::ostream* os) {
  *os << c.name;
}

class BombLines : public testing::TestWithParam<case_> {};

TEST_P(BombLines, BreakAtNewlinesAndWidth) {
  const case_& c = GetParam();
  EXPECT_EQ(c.lines, bomb_lines(c.message, 100, ten_each));
}

const std::string seventeen(17, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, BombLines,
    testing::Values(
        case_{"Empty", "", {}},
        case_{"OneLine", "abc", {"abc"}},
        case_{"LoneNewline", "\n", {""}},
        case_{"TwoLines", "ab\ncd", {"ab", "cd"}},
        case_{"TrailingNewline", "ab\n", {"ab", ""}},
        case_{"TwoTrailingNewlines", "ab\n\n", {"ab", ""}},
        case_{"BlankLineBetween", "ab\n\ncd", {"ab", "", "cd"}},
        case_{"FileMessage", "Could not open\n/x/y.png\n", {"Could not open", "/x/y.png", ""}},
        case_{"FullWidthFits", seventeen, {seventeen}},
        case_{"WrapsInsideAWord", seventeen + "bcd\nx", {seventeen, "bcd", "x"}}),
    [](const testing::TestParamInfo<case_>& each) { return each.param.name; });

TEST(BombLinesEdges, AWideCharacterStillMakesALine) {
  auto huge = [](const char* s) { return 500.0f * (float)strlen(s); };
  EXPECT_EQ((std::vector<std::string>{"W", "W", "W"}), bomb_lines("WWW", 100, huge));
}

TEST(BombLinesEdges, LinesStopAt512Characters) {
  auto nothing = [](const char*) { return 0.0f; };
  std::string message(512, 'a');
  message += std::string(88, 'b');
  std::vector<std::string> lines = bomb_lines(message, 100, nothing);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(std::string(512, 'a'), lines[0]);
  EXPECT_EQ(std::string(88, 'b'), lines[1]);
}

}  // namespace
