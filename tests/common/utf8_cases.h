// Text given to the UI font, with what it must be read as: each ill-formed sequence one
// U+FFFD (R below), the longest start of a well-formed sequence taken as one. The unit
// test of the repair and the GL test of drawing and measuring walk the same table.
#ifndef VELL_TEST_UTF8_CASES_H
#define VELL_TEST_UTF8_CASES_H

#include <string>
#include <vector>

struct utf8_case {
  std::string text, read_as;
  int glyphs;
};

#define R "\xEF\xBF\xBD"

// Every byte 80-FF alone, then the named cases. Adjacent literals keep a hex escape from
// running on into the letters after it.
inline std::vector<utf8_case> utf8_cases() {
  std::vector<utf8_case> cases;
  for (int b = 0x80; b <= 0xFF; b++) cases.push_back({std::string(1, (char)b), R, 1});
  const utf8_case named[] = {
      // Well-formed: as they are, down to the last code point and U+FFFD itself.
      {"", "", 0},
      {"Player 1", "Player 1", 8},
      {"\xC2\x80" "\xDF\xBF", "\xC2\x80" "\xDF\xBF", 2},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", 3},
      {"\xE0\xA0\x80" "\xE2\x82\xAC" "\xED\x9F\xBF" "\xEF\xBF\xBD",
       "\xE0\xA0\x80" "\xE2\x82\xAC" "\xED\x9F\xBF" "\xEF\xBF\xBD", 4},
      {"\xF0\x90\x80\x80" "\xF0\x9F\x98\x80" "\xF4\x8F\xBF\xBF",
       "\xF0\x90\x80\x80" "\xF0\x9F\x98\x80" "\xF4\x8F\xBF\xBF", 3},
      // Cut: a lead byte and the continuations that fit are one, at the end or not.
      {"\xC3", R, 1},
      {"\xE2\x82", R, 1},
      {"\xF0\x9F\x98", R, 1},
      {"a\xE2\x82" "b", "a" R "b", 3},
      {"\xE2\x82\xE2\x82\xAC", R "\xE2\x82\xAC", 2},
      {"\xF0\x9F\x98" "\xC3\xA9", R "\xC3\xA9", 2},
      {"\xC3\xC3\xA9", R "\xC3\xA9", 2},
      // Overlong: refused at the lead (C0, C1) or at the byte that shows it.
      {"\xC0\x80", R R, 2},
      {"\xC1\xBF", R R, 2},
      {"\xE0\x80\x80", R R R, 3},
      {"\xE0\x9F\xBF", R R R, 3},
      {"\xF0\x80\x80\x80", R R R R, 4},
      {"\xF0\x8F\xBF\xBF", R R R R, 4},
      // Past U+10FFFF, and the old five- and six-byte forms.
      {"\xF4\x90\x80\x80", R R R R, 4},
      {"\xF5\x80\x80\x80", R R R R, 4},
      {"\xF7\xBF\xBF\xBF", R R R R, 4},
      {"\xF8\x88\x80\x80\x80", R R R R R, 5},
      {"\xFC\x84\x80\x80\x80\x80", R R R R R R, 6},
      {"Pad \xFF", "Pad " R, 5},
      {"\xFF\xFE" "ab", R R "ab", 4},
      // Surrogates, alone or paired as CESU-8 writes them.
      {"\xED\xA0\x80", R R R, 3},
      {"\xED\xBF\xBF", R R R, 3},
      {"\xED\xA0\xBD\xED\xB8\x80", R R R R R R, 6},
      // Mixed.
      {"a\x80" "b\xC3\xA9\xF4\x90" "c", "a" R "b\xC3\xA9" R R "c", 7},
  };
  cases.insert(cases.end(), std::begin(named), std::end(named));
  return cases;
}

#undef R

#endif
