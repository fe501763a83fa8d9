// How a device's name is made one line of a widget, measured with a stand-in font.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "text/fit_line.h"
#include "text/utf8.h"
#include "common/utf8_cases.h"

namespace {

#define R "\xEF\xBF\xBD"
#define E "\xE2\x80\xA6"

// Every character 10 pixels wide, whatever its bytes: a continuation byte adds nothing,
// so a lead byte cut from its character would measure as if it were whole.
float ten_each(const char* s) {
  float w = 0;
  for (; *s; s++) w += ((unsigned char)*s & 0xC0) == 0x80 ? 0 : 10;
  return w;
}

std::string controls() {
  std::string s;
  for (int c = 1; c < 0x20; c++) s += (char)c;
  return s + '\x7F';
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

struct case_ {
  const char* name;
  std::string text;
  float max_width;
  std::string line;
};

void PrintTo(const case_& c, std::ostream* os) {
  *os << c.name;
}

class FitLine : public testing::TestWithParam<case_> {};

TEST_P(FitLine, OneWellFormedLineThatFits) {
  const case_& c = GetParam();
  const std::string line = fit_line(c.text, c.max_width, ten_each);
  EXPECT_EQ(c.line, line);
  std::string scratch;
  EXPECT_EQ(line.c_str(), utf8_repaired(line.c_str(), -1, "?", scratch)) << "ill-formed";
  for (unsigned char b : line) EXPECT_TRUE(b >= 0x20 && b != 0x7F) << "control byte " << (int)b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitLine,
    testing::Values(
        case_{"Empty", "", 100, ""},
        case_{"ShortNameAsItIs", "Pad 2", 100, "Pad 2"},
        case_{"JustFits", "abcdefghij", 100, "abcdefghij"},
        case_{"LineFeeds", "Pad\nline 2\n", 1000, "Pad" R "line 2" R},
        case_{"EveryControlOneMark", "<" + controls() + ">", 1000, "<" + repeat(R, 32) + ">"},
        case_{"Nul", std::string("a\0b", 3), 1000, "a" R "b"},
        case_{"TooWide", "abcdefghijk", 100, "abcdefghi" E},
        case_{"TwoByteCharactersStayWhole", repeat("\xC3\xA9", 11), 100,
              repeat("\xC3\xA9", 9) + E},
        case_{"FourByteCharactersStayWhole", "ab" + repeat("\xF0\x9F\x98\x80", 10), 100,
              "ab" + repeat("\xF0\x9F\x98\x80", 7) + E},
        case_{"IllFormedBytesAtTheCut", repeat("x\xE2\x82", 6), 100, repeat("x" R, 4) + "x" E},
        case_{"ControlsAtTheCut", repeat("\n", 20), 50, R R R R E},
        case_{"NothingFitsButTheEllipsis", "abc", 5, E},
        case_{"ZeroWidthStillStopsAtTheCap", std::string(300, 'a'), 1e9f,
              std::string(128, 'a') + E}),
    [](const testing::TestParamInfo<case_>& each) { return each.param.name; });

// Short text with room to spare is read as the font's repair reads it.
TEST(FitLineText, IllFormedSequencesAsTheRepairReadsThem) {
  for (const utf8_case& c : utf8_cases()) EXPECT_EQ(c.read_as, fit_line(c.text, 1e9f, ten_each));
}

// Names of 1,000 and 100,000 bytes, lines or not, cost the same few measurements of the
// same few bytes.
TEST(FitLineText, MeasuringDoesNotGrowWithTheName) {
  for (const std::string unit : {"Pad ", "Pad\n", "\xC3\xA9\xFF"}) {
    SCOPED_TRACE(unit);
    size_t measured[2] = {}, calls[2] = {};
    for (int i = 0; i < 2; i++) {
      auto counting = [&](const char* s) {
        measured[i] += strlen(s);
        calls[i]++;
        return ten_each(s);
      };
      const std::string name = repeat(unit, (i == 0 ? 1000 : 100000) / (int)unit.size());
      EXPECT_LE(ten_each(fit_line(name, 180, counting).c_str()), 180);
    }
    EXPECT_EQ(measured[0], measured[1]);
    EXPECT_LE(calls[1], 10u);
    EXPECT_LE(measured[1], 10u * 4 * (fit_line_characters + 1));
  }
}

#undef R
#undef E

}  // namespace
