// The screens around play: the typed logo, the title page and its mode selector, and
// Escape on each of them.
#include "e2e/harness/play_support.h"

using namespace e2e;

namespace {

TEST(Screens, LogoTypesItsLineThenShowsTheTitle) {
  play p;
  p.start();
  ASSERT_TRUE(p.wait_screen([](const text_grid& g) { return g.cell[0][0] == ']'; }));
  EXPECT_TRUE(p.grid.row(0, 1, 9) != "LOAD VOXA") << "the whole line at once:\n" << p.dump();
  // The cursor blinks: once the line is complete it stands at the start of row 1.
  ASSERT_TRUE(p.wait_screen([](const text_grid& g) {
    return g.has(0, 0, "]LOAD VOXA") && g.cell[1][0] == 0xA0;
  }));
  ASSERT_TRUE(p.wait_title());
  EXPECT_TRUE(p.grid.inverse(18, 20)) << p.dump();  // mode 1 is current
  EXPECT_FALSE(p.grid.inverse(22, 20));
  p.x.key("Escape");
  EXPECT_EQ(0, p.game.wait_exit(kTimeout));
}

TEST(Screens, ModeKeysMoveTheInverseDigitWithoutStartingAMatch) {
  play p;
  p.start();
  ASSERT_TRUE(p.wait_title());
  struct { const char* key; int column; } steps[] = {
      {"2", 22}, {"3", 26}, {"Left", 22}, {"Left", 18}, {"Left", 18}, {"Right", 22}, {"1", 18},
  };
  for (auto s : steps) {
    p.x.key(s.key);
    ASSERT_TRUE(p.wait_screen([&](const text_grid& g) {
      return g.has(20, 12, "mode: 1 / 2 / 3") && g.inverse(s.column, 20);
    })) << "after " << s.key;
  }
  EXPECT_FALSE(p.grid.has(22, 19, "0:"));  // still the title: no clock
  p.x.key("x");
  EXPECT_TRUE(p.wait_text(22, 19, "0:40"));  // mode 1's match of 40 s
}

TEST(Screens, EscapeEndsTheGameOnEveryScreen) {
  for (int where = 0; where < 3; where++) {
    play p;
    p.start();
    bool reached = where == 0   ? p.wait_screen([](const text_grid& g) { return g.cell[0][0] == ']'; })
                   : where == 1 ? p.wait_title()
                                : p.start_match();
    ASSERT_TRUE(reached) << "screen " << where;
    p.x.key("Escape");
    EXPECT_EQ(0, p.game.wait_exit(kTimeout)) << "screen " << where;
  }
}

}  // namespace
