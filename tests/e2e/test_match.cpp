// A short match from a level file in the working directory: scores, the clock, the
// result, and the play-again question.
#include "e2e/harness/play_support.h"

using namespace e2e;

namespace {

bool shows_result(const text_grid& g) {
  return g.has(20, 12, "PLAY AGAIN?  (Y/N)");
}

TEST(Match, ShortMatchCountsDownShowsTheResultAndPlaysAgain) {
  play p;
  p.game.write_file("level0.svg", short_level(3));
  p.start();
  ASSERT_TRUE(p.start_match());
  EXPECT_TRUE(p.wait_text(22, 19, "0:03"));
  EXPECT_TRUE(p.grid.has(1, 15, "0") && p.grid.has(1, 25, "0")) << p.dump();
  p.x.key("n");  // ignored before the result
  p.x.key("y");
  ASSERT_TRUE(p.wait_text(22, 19, "0:02"));
  ASSERT_TRUE(p.wait_text(22, 19, "0:00"));
  EXPECT_TRUE(p.game.running());

  ASSERT_TRUE(p.wait_screen(shows_result));
  const text_grid& g = p.grid;
  bool tie = g.has(19, 6, "EVERYONE WINS! SUPER TEAMWORK");
  bool one = g.has(19, 15, "PLAYER 1 WIN"), two = g.has(19, 15, "PLAYER 2 WIN");
  EXPECT_TRUE(tie || one || two) << p.dump();
  EXPECT_TRUE(g.inverse(tie ? 6 : 15, 19));
  EXPECT_TRUE(g.has(22, 13, "MODE:  1 / 2 / 3")) << p.dump();
  EXPECT_TRUE(g.inverse(20, 22));  // mode 1's digit

  p.x.key("y");
  ASSERT_TRUE(p.wait_text(22, 19, "0:03"));
  EXPECT_TRUE(p.grid.has(1, 15, "0") && p.grid.has(1, 25, "0")) << p.dump();
  ASSERT_TRUE(p.wait_screen(shows_result));
  p.x.key("n");
  EXPECT_EQ(0, p.game.wait_exit(kTimeout));
}

}  // namespace
