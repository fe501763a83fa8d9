// The playfield as a player sees it: coloured boxes and bullets, steering, the F7 freeze,
// and bindings read from controls.obj.
#include "e2e/harness/play_support.h"

#include <math.h>

using namespace e2e;

namespace {

TEST(World, PlayersAndBulletsAreDrawnAndTheUpKeySteers) {
  play p;
  p.game.write_file("level0.svg", short_level(20));
  p.start();
  ASSERT_TRUE(p.start_match());
  image shot = p.x.screenshot();
  EXPECT_GT(find(shot, kCyan, 0, shot.width / 2).count, 100);
  EXPECT_GT(find(shot, kCyan, shot.width / 2, shot.width).count, 100);
  EXPECT_TRUE(wait_until([&] {
    image s = p.x.screenshot();
    return find(s, kYellow, 0, s.width).count > 0;
  }, kTimeout)) << "no bullet was ever drawn";
  // Walls are never drawn: the screen's edges stay the clear colour.
  shot = p.x.screenshot();
  for (int y = 0; y < shot.height; y += 7) {
    EXPECT_EQ(shot.at(0, y).r + shot.at(0, y).g + shot.at(0, y).b, 0) << y;
    EXPECT_EQ(shot.at(shot.width - 1, y).g, 0) << y;
  }
  EXPECT_GT(rise_while_held(p, "w"), 20) << "holding player 1's up key";
}

TEST(World, F7FreezesThePlayfieldWhileTheClockRunsOn) {
  play p;
  p.game.write_file("level0.svg", short_level(20, "p_bullet_period_start=\"0.5\" p_bullet_period_end=\"0.5\""));
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(wait_until([&] {
    image s = p.x.screenshot();
    return find(s, kYellow, 0, s.width, true).count > 0;
  }, kTimeout)) << "no bullet left the spawn area";
  p.x.key("F7");
  // Frozen by the time the clock has moved twice, a whole second of play after the key;
  // then still frozen while it moves once more.
  ASSERT_TRUE(p.wait_clock_changes(2)) << "the clock stood still";
  image a = p.x.screenshot();
  ASSERT_TRUE(p.wait_clock_changes(1)) << "the clock stood still";
  image b = p.x.screenshot();
  blob ya = find(a, kYellow, 0, a.width, true), yb = find(b, kYellow, 0, b.width, true);
  EXPECT_EQ(ya.count, yb.count);
  EXPECT_EQ(ya.x, yb.x);
  EXPECT_EQ(ya.y, yb.y);
  EXPECT_EQ(find(a, kCyan, 0, a.width).y, find(b, kCyan, 0, b.width).y);
  p.x.key("F7");
  EXPECT_TRUE(wait_until([&] {
    image c = p.x.screenshot();
    blob yc = find(c, kYellow, 0, c.width, true);
    return yc.count != yb.count || yc.x != yb.x || yc.y != yb.y;
  }, kTimeout)) << "still frozen";
}

void put32(std::string& s, int32_t v) {
  for (int i = 0; i < 4; i++) s += (char)((uint32_t)v >> (8 * i));
}

TEST(World, ControlsFileRebindsPlayerOne) {
  // Player 1 on the keyboard: i goes up (bindings 0 and 2), k down (1 and 3); player 2
  // never set, so it keeps the program's own keys.
  std::string file;
  put32(file, 1);
  for (int player = 0; player < 2; player++) {
    put32(file, 0);
    put32(file, player == 0 ? -1 : -2);
    file += std::string("\x01\0\0\0", 4);
    const int keys[9] = {'i', 'k', 'i', 'k', 0, 0, 0, 0, 0};
    for (int b = 0; b < 9; b++) {
      put32(file, player == 0 ? keys[b] : 0);
      put32(file, -1);
      put32(file, -1);
      put32(file, -1);
    }
  }
  ASSERT_EQ(file.size(), 316u);
  play p;
  p.game.write_file("controls.obj", file);
  p.game.write_file("level0.svg", short_level(20));
  p.start();
  ASSERT_TRUE(p.start_match());
  EXPECT_LT(fabs(rise_while_held(p, "w")), 20) << "the old key still steers";
  EXPECT_GT(rise_while_held(p, "i"), 20) << "the new key does not steer";
}

}  // namespace
