// The spawn goes on firing whatever comes to rest on it.
#include "e2e/harness/play_support.h"

using namespace e2e;

namespace {

// A slider and a bullet weigh the same: the first square, fired straight up into a
// slider just above the spawn, stops dead on the spawn while the slider flies off. The
// shots after it must still leave. A 20 s match fires 80 due shots (one every 0.25 s
// from the first frame of play); immortal squares stay in the arena, and under the
// result the world is frozen, so the squares on the screen then are those fired,
// however slowly the machine drew the match. Straight up they stack into a column the
// height of the arena, which holds about 38, the text over it hiding a few: a quarter of
// the due shots tells a firing spawn from one that stopped after a square or two.
TEST(Spawn, ASquareAtRestUnderASliderDoesNotStopTheFiring) {
  play p;
  p.game.write_file(
      "level0.svg",
      level_svg("p_match_length=\"20\" p_bullet_period_start=\"0.25\" "
                "p_bullet_period_end=\"0.25\" p_aim_period_swing=\"0\" "
                "p_aim_period_offset=\"0.5\" p_random_spray=\"0\" p_immortal_bullets=\"1\"",
                std::string(kPlainArena) +
                    "<rect kind=\"slider\" x=\"620\" y=\"366\" width=\"40\" height=\"20\"/>\n"));
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(p.wait_text(20, 12, "PLAY AGAIN?  (Y/N)", 240)) << "the end of the match";
  image shot = p.x.screenshot();
  const double square = 20 * 20;  // pixels: the drawing fills the window at one to one
  double fired = shot.count(kYellow) / square;
  EXPECT_GE(fired, 80 / 4) << "squares' worth of bullets on the screen";
  EXPECT_TRUE(p.game.running()) << p.game.err();
}

}  // namespace
