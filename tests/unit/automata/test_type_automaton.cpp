/*
 * Checks the text screen's grid of character and colour cells: its starting state, clipping,
 * inverse text, centring and page files. The tests write through the screen's own methods and then
 * read the raw arrays, with row() turning one line of cells into a string. Bit 7 of a cell marks
 * inverse.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <fstream>
#include <string>

#include "automata/type_automaton.h"

namespace {

std::string row(const type_automaton& t, int y) {
  return std::string((const char*)t.text + y * text_columns, text_columns);
}

TEST(TextScreen, StartsBlankWhiteAndVisible) {
  type_automaton t;
  EXPECT_TRUE(t.visible);
  for (int i = 0; i < text_cells; i++) {
    ASSERT_EQ(t.text[i], 0x20);
    ASSERT_EQ(t.colour[i], 0xFFFFFFFFu);
  }
}

TEST(TextScreen, SetDropsWhatFallsOutsideTheGrid) {
  type_automaton t;
  // Columns 35 to 39 take A to E; the rest must not wrap into row 1.
  t.set(35, 0, std::string("ABCDEFGHIJ"), false);
  EXPECT_EQ(row(t, 0).substr(35), "ABCDE");
  EXPECT_EQ(row(t, 1), std::string(40, ' '));
  // x and y fall on columns -2 and -1, so only z lands, at column 0.
  t.set(-2, 2, std::string("xyz"), false);
  EXPECT_EQ(row(t, 2).substr(0, 2), "z ");
  t.set(0, 24, std::string("row past the end"), false);
  t.set(0, -1, std::string("row before the start"), false);
  t.set(40, 3, (unsigned char)'q', false);
  // The fill would cover cells 950 to 969, but the grid ends at 959.
  t.set_centered(30, 23, 20, "fill past the end", true, true);
  EXPECT_EQ(t.text[text_cells - 1] & 0x80, 0x80);  // the fill stopped at the last cell
}

TEST(TextScreen, InverseSetsBitSevenAndKeepsIt) {
  type_automaton t;
  std::string s = "A";
  // Bit 7 is already set here, so it must be set and not toggled, which would give 0x42.
  s += (char)0xC2;
  t.set(0, 0, s, true);
  EXPECT_EQ(t.text[0], 0xC1);
  EXPECT_EQ(t.text[1], 0xC2);
}

TEST(TextScreen, SetCenteredPlacesAndCuts) {
  struct { int width; std::string s; bool fill, inverse; std::string want; } cases[] = {
      {10, "abc", false, false, "   abc    "},
      {5, "[abcdef]", false, false, "[abc]"},
      {5, "abcdefg", false, false, "abcde"},
  };
  for (auto& c : cases) {
    type_automaton t;
    t.set_centered(0, 0, c.width, c.s, c.fill, c.inverse);
    EXPECT_EQ(row(t, 0).substr(0, c.width), c.want) << c.s;
  }
  type_automaton bar;
  bar.set_centered(0, 0, 10, "abc", true, true);
  EXPECT_EQ(bar.text[0], 0xA0);
  EXPECT_EQ(bar.text[3], 'a' | 0x80);
  EXPECT_EQ(bar.text[9], 0xA0);
  EXPECT_EQ(bar.text[10], 0x20);
}

TEST(TextScreen, PageRoundTripAndShortFile) {
  std::string path = ::testing::TempDir() + "page.obj";
  type_automaton a;
  // Multiples of 7 wrap through every byte value, zero and newline included, so a text-mode or
  // string-based save would show.
  for (int i = 0; i < text_cells; i++) a.text[i] = (unsigned char)(i * 7);
  a.colour[5] = 0x12345678;
  a.save_text(path);
  type_automaton b;
  b.load_text(path);
  EXPECT_EQ(0, memcmp(a.text, b.text, text_cells));
  EXPECT_EQ(b.colour[5], 0xFFFFFFFFu);

  {
    // The inner block closes the stream, so all 100 bytes are on disk before the load.
    std::ofstream shortfile(path, std::ios::binary | std::ios::trunc);
    shortfile << std::string(100, 'z');
  }
  type_automaton c;
  c.load_text(path);
  EXPECT_EQ(c.text[99], 'z');
  EXPECT_EQ(c.text[100], ' ');
  c.load_text(path + ".missing");  // unreadable: nothing changes
  EXPECT_EQ(c.text[0], 'z');
  remove(path.c_str());
}

}  // namespace
