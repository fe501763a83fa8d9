/*
 * Checks the UTF-8 and UTF-32 repair functions, which replace ill-formed input with a given mark.
 * Both return a pointer to the text to read: the input itself when nothing needs repair, otherwise
 * the contents of the caller's output string. Many checks therefore compare pointers rather than
 * text, and that string must outlive the use of the result.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include "common/utf8_cases.h"
#include "text/utf8.h"

namespace {

const char* const kFFFD = "\xEF\xBF\xBD";

std::string hex(const std::string& s) {
  std::string out;
  // Two digits, a space and the terminating zero.
  char byte[4];
  for (unsigned char c : s) {
    snprintf(byte, sizeof byte, "%02X ", c);
    out += byte;
  }
  return out;
}

// Characters of well-formed UTF-8: its bytes that are not continuation bytes.
int characters(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string with_question_marks(std::string s) {
  // Each search restarts at the beginning, and the loop ends because "?" can't form another mark.
  // The 3 is the byte length of kFFFD.
  for (size_t at; (at = s.find(kFFFD)) != std::string::npos;) s.replace(at, 3, "?");
  return s;
}

TEST(Utf8Repair, EachIllFormedSequenceIsOneReplacementAndWellFormedTextPassesAsItIs) {
  for (const utf8_case& c : utf8_cases()) {
    SCOPED_TRACE(hex(c.text));
    const bool well_formed = c.text == c.read_as;
    std::string out;
    const char* read = utf8_repaired(c.text.c_str(), -1, kFFFD, out);
    EXPECT_EQ(hex(c.read_as), hex(read));
    EXPECT_EQ(c.glyphs, characters(read));
    if (well_formed) {
      // Compares addresses: equal text at another address would fail.
      EXPECT_EQ(c.text.c_str(), read) << "well-formed text was copied";
    }
    std::string again;
    // A second repair that returns its own input proves that the first left nothing to replace.
    EXPECT_EQ(read, utf8_repaired(read, -1, "?", again)) << "the repair is not well-formed";

    // A face without U+FFFD.
    std::string plain;
    const std::string expected = well_formed ? c.text : with_question_marks(c.read_as);
    EXPECT_EQ(hex(expected), hex(utf8_repaired(c.text.c_str(), -1, "?", plain)));
  }
}

// As FTGL takes a length: that many characters, NULs among them, and nothing past them.
TEST(Utf8Repair, ACountReadsThatManyCharacters) {
  const std::string text(
      "\xFF"
      "a\0\xC3\xA9\xFF",
      6);
  std::string out;
  // Four characters are FF, a, NUL and the two-byte C3 A9. They come out as five bytes, and the
  // last FF is not read.
  EXPECT_EQ(out.c_str(), utf8_repaired(text.c_str(), 4, "?", out));
  EXPECT_EQ(hex(std::string("?a\0\xC3\xA9", 5)), hex(out));
  // Starting at the a, three characters are well formed, so the input comes back although an
  // ill-formed byte follows them.
  EXPECT_EQ(text.c_str() + 1, utf8_repaired(text.c_str() + 1, 3, "?", out));
  // A count of zero reads nothing, so even the ill-formed first byte causes no repair.
  EXPECT_EQ(text.c_str(), utf8_repaired(text.c_str(), 0, "?", out));
  // Characters, not bytes: the first here takes two.
  EXPECT_EQ(text.c_str() + 3, utf8_repaired(text.c_str() + 3, 1, "?", out));
}

TEST(Utf32Repair, SurrogatesAndValuesPastTheLastCodePointAreReplaced) {
  // The values sit at the edges of the valid ranges: just below and above the surrogates, and the
  // last code point.
  const wchar_t good[] = {L'a', 0xE9, 0xD7FF, 0xE000, 0xFFFD, 0x10000, 0x10FFFF, 0};
  std::wstring out;
  EXPECT_EQ(good, utf32_repaired(good, -1, L'?', out));

  const wchar_t bad[] = {0xD800, L'b', 0xDBFF, 0xDC00, 0xDFFF, 0x110000, (wchar_t)-1, L'c', 0};
  EXPECT_EQ(std::wstring(L"?b?????c"), utf32_repaired(bad, -1, L'?', out));
  EXPECT_EQ(std::wstring(L"?b"), utf32_repaired(bad, 2, L'?', out));
  // One character from L'b' stops before the surrogate 0xDBFF, so nothing is replaced.
  EXPECT_EQ(bad + 1, utf32_repaired(bad + 1, 1, L'?', out));
}

}  // namespace
