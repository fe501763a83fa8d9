// Matches that fire as fast as the game allows: a pause that must not bury the arena,
// a result that must stand, and bullets that must not pile up without end.
#include "e2e/harness/play_support.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

using namespace e2e;

namespace {

// A match of the given length firing a bullet every period seconds, from its first
// second of play on.
std::string firing_level(double seconds, double period, const std::string& more = "") {
  std::string p = std::to_string(period);
  return level_svg("p_match_length=\"" + std::to_string(seconds) +
                       "\" p_bullet_period_start=\"" + p + "\" p_bullet_period_end=\"" + p +
                       "\" " + more,
                   kPlainArena);
}

// For a wait over so many seconds on the match clock: a loaded machine may draw only a
// few frames a second. Every wait polls, so it costs nothing when all is well.
double play_timeout(double game_seconds) {
  return kTimeout + 10 * game_seconds;
}

bool shows_result(const text_grid& g) {
  return g.has(20, 12, "PLAY AGAIN?  (Y/N)");
}

// Waits until the match clock shows at most `seconds` left.
bool wait_clock_at_most(play& p, int seconds, double timeout = kTimeout) {
  return p.wait_screen(
      [seconds](const text_grid& g) {
        int s = match_clock(g);
        return s >= 0 && s <= seconds;
      },
      timeout);
}

// The match clock now, or -1 (with a failure) when none shows.
int clock_now(play& p) {
  int shown = match_clock(p.read());
  if (shown < 0) ADD_FAILURE() << "no clock on the screen:\n" << p.dump();
  return shown;
}

// A built-in level from data/ with some of its root attributes set anew.
std::string data_level(const char* file,
                       const std::vector<std::pair<std::string, std::string>>& values) {
  std::ifstream in(std::string(VELL_DATA "/") + file);
  std::stringstream text;
  text << in.rdbuf();
  std::string svg = text.str();
  for (const auto& v : values) {
    const std::string name = v.first + "=\"";
    size_t at = svg.find(name);
    if (at == std::string::npos) {
      ADD_FAILURE() << file << " has no " << v.first;
      continue;
    }
    at += name.size();
    svg.replace(at, svg.find('"', at) - at, v.second);
  }
  return svg;
}

// A pause holds the world and fires nothing, though the clock runs on through twenty
// game seconds of it; once resumed, play goes on. How fast is the benchmarks' business.
TEST(Bullets, APausedMatchResumesAndPlaysOn) {
  play p;
  p.game.write_file("level0.svg", firing_level(100, 0.02));
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(wait_clock_at_most(p, 98));
  ASSERT_TRUE(p.x.key("F7"));
  int paused = clock_now(p);
  ASSERT_GE(paused, 0);
  ASSERT_TRUE(wait_clock_at_most(p, paused - 20, play_timeout(20)))
      << "the clock runs on through a pause";
  ASSERT_TRUE(p.x.key("F7"));
  int resumed = clock_now(p);
  ASSERT_GE(resumed, 0);
  EXPECT_TRUE(wait_clock_at_most(p, resumed - 5, play_timeout(5)))
      << "play did not go on after the pause";
  EXPECT_TRUE(p.game.running()) << p.game.err();
}

// Under the result the world stays frozen whatever F7 does: no bullet moves or scores.
TEST(Bullets, F7UnderTheResultChangesNothing) {
  play p;
  p.game.write_file("level0.svg", firing_level(3, 0.05));
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(p.wait_screen(shows_result, play_timeout(4)));
  const std::string scores = p.grid.row(1), result = p.grid.row(19);
  image before = p.x.screenshot();
  blob bullets = find(before, kYellow, 0, before.width);
  ASSERT_GT(bullets.count, 0) << "bullets in flight when the match ended";
  p.x.key("F7");
  for (int look = 0; look < 30; look++) {
    image shot = p.x.screenshot();
    blob b = find(shot, kYellow, 0, shot.width);
    ASSERT_EQ(b.count, bullets.count) << "the world moved under the result";
    ASSERT_EQ(b.x, bullets.x);
    const text_grid& g = p.read();
    ASSERT_EQ(g.row(1), scores);
    ASSERT_EQ(g.row(19), result);
  }
  p.x.key("y");  // and the answer still plays again
  EXPECT_TRUE(p.wait_text(22, 19, "0:03"));
}

// A bullet due on every tick that bounces off every wall for ever: a shot whose square
// would land in a pile is skipped and the world stops adding them at its cap, so after a
// minute of play the game plays on in flat memory. Its frame rate is the benchmarks'
// dense match.
TEST(Bullets, AMinuteOfImmortalBulletsPlaysOnInFlatMemory) {
  play p;
  p.game.write_file("level0.svg", firing_level(200, 0.0125, "p_immortal_bullets=\"1\""));
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(wait_clock_at_most(p, 140, play_timeout(60))) << "a minute of play";
  long before = resident_kb(p.game.pid());
  ASSERT_TRUE(wait_clock_at_most(p, 130, play_timeout(10))) << "ten seconds more";
  long after = resident_kb(p.game.pid());
  ASSERT_GT(before, 0);
  EXPECT_LT(after - before, 20 * 1024) << "kB gained in 10 game seconds";
  EXPECT_TRUE(p.game.running()) << p.game.err();
}

// Immaterial bullets cross the walls and never score. On a drawing half as wide as the
// window, what leaves the arena shows in the empty space at its sides until it is
// removed, just beyond the walls.
TEST(Bullets, ImmaterialBulletsAreGoneOnceBeyondTheWalls) {
  play p;
  p.game.write_file(
      "level0.svg",
      "<?xml version=\"1.0\"?>\n<svg width=\"640\" height=\"800\" p_match_length=\"200\" "
      "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" "
      "p_immaterial_bullets=\"1\">\n<g>\n"
      "<rect kind=\"player\" player=\"0\" x=\"40\" y=\"340\" width=\"30\" height=\"120\"/>\n"
      "<rect kind=\"player\" player=\"1\" x=\"570\" y=\"340\" width=\"30\" height=\"120\"/>\n"
      "<rect kind=\"spawn\" x=\"310\" y=\"390\" width=\"20\" height=\"20\"/>\n"
      "</g>\n</svg>\n");
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(wait_clock_at_most(p, 140, play_timeout(60))) << "a minute of play";
  // The drawing spans x 320 to 960 at 400 pixels to the unit. The side walls' outer
  // faces stand 180 pixels beyond it, and a bullet is removed once its centre is a
  // bullet's side (20 pixels) further out: nothing may be seen beyond 210 pixels.
  for (int i = 0; i < 20; i++) {
    image shot = p.x.screenshot();
    ASSERT_EQ(find(shot, kYellow, 0, 100).count, 0) << "a bullet far beyond the left wall";
    ASSERT_EQ(find(shot, kYellow, 1180, shot.width).count, 0) << "and beyond the right";
    usleep(100 * 1000);
  }
  EXPECT_TRUE(p.game.running()) << p.game.err();
}

// A level file that is refused leaves the built-in arena of 40 s to play.
void expect_the_built_in_level(play& p) {
  p.start();
  ASSERT_TRUE(p.start_match());
  EXPECT_TRUE(p.wait_screen([](const text_grid& g) {
    int s = match_clock(g);
    return s >= 38 && s <= 40;
  })) << "the built-in level of 40 s";
}

// Levels drawn to be heavy: squares as large as the arena, squares fired into a column
// through the spawn, players the size of the drawing, whose every contact sounds. Each
// plays on through 25 game seconds with the game's memory flat; their frame rates are
// the benchmarks' worst-level row.
void expect_plays_on_in_flat_memory(const std::string& svg) {
  play p;
  p.game.write_file("level0.svg", svg);
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(wait_clock_at_most(p, 55, play_timeout(6))) << "five seconds of play";
  long before = resident_kb(p.game.pid());
  ASSERT_TRUE(wait_clock_at_most(p, 30, play_timeout(25))) << "25 seconds more";
  long after = resident_kb(p.game.pid());
  ASSERT_GT(before, 0);
  EXPECT_LT(after - before, 20 * 1024) << "kB gained in 25 game seconds";
  EXPECT_TRUE(p.game.running()) << p.game.err();
}

std::string drawing(double W, double H, const std::string& params, const std::string& rects) {
  std::ostringstream s;
  s << "<?xml version=\"1.0\"?>\n<svg width=\"" << W << "\" height=\"" << H
    << "\" p_match_length=\"60\" " << params << ">\n<g>\n" << rects << "</g>\n</svg>\n";
  return s.str();
}

const char* const kWidePlayers =
    "<rect kind=\"player\" player=\"0\" x=\"80\" y=\"40\" width=\"30\" height=\"20\"/>\n"
    "<rect kind=\"player\" player=\"1\" x=\"1490\" y=\"40\" width=\"30\" height=\"20\"/>\n";

TEST(Bullets, SquaresAsLargeAsTheArenaPlayOnInFlatMemory) {
  expect_plays_on_in_flat_memory(drawing(
      1600, 100,
      "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" p_immortal_bullets=\"1\"",
      std::string(kWidePlayers) + "<rect x=\"750\" y=\"0\" width=\"100\" height=\"100\"/>\n"));
}

TEST(Bullets, SquaresFiredIntoAColumnPlayOnInFlatMemory) {
  expect_plays_on_in_flat_memory(
      drawing(1280, 800,
              "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" "
              "p_aim_period_swing=\"0\" p_aim_period_offset=\"0.5\" p_random_spray=\"0\"",
              kPlainArena));
}

TEST(Bullets, PlayersAsLargeAsTheDrawingPlayOnInFlatMemory) {
  expect_plays_on_in_flat_memory(drawing(
      1600, 100, "p_bullet_period_start=\"0.01\" p_bullet_period_end=\"0.01\"",
      "<rect kind=\"player\" player=\"0\" x=\"0\" y=\"0\" width=\"1600\" height=\"100\"/>\n"
      "<rect kind=\"player\" player=\"1\" x=\"0\" y=\"0\" width=\"1600\" height=\"100\"/>\n"
      "<rect x=\"790\" y=\"40\" width=\"20\" height=\"20\"/>\n"));
}

// Sliders piled over the whole drawing would cost a step each pile: such a level is
// refused, and the built-in arena of 40 s plays.
TEST(Bullets, BoxesPiledOverTheDrawingAreRefused) {
  std::string piled;
  for (int i = 0; i < 62; i++)
    piled += "<rect kind=\"slider\" x=\"0\" y=\"0\" width=\"1600\" height=\"100\"/>\n";
  play p;
  p.game.write_file("level0.svg",
                    drawing(1600, 100, "", std::string(kWidePlayers) + piled +
                                               "<rect x=\"790\" y=\"40\" width=\"20\" "
                                               "height=\"20\"/>\n"));
  expect_the_built_in_level(p);
}

// Squares push the boxes of the third arena towards their walls, beyond which the side
// walls stand a bullet's side further out: with nobody steering, both boxes are still
// wholly in the window when the match ends.
TEST(Bullets, TheThirdArenaKeepsBothBoxesInView) {
  play p;
  p.game.write_file("level2.svg", data_level("level2.svg", {{"p_bullet_period_start", "0.05"},
                                                           {"p_bullet_period_end", "0.05"}}));
  p.start();
  ASSERT_TRUE(p.wait_title());
  p.x.key("3");
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(p.wait_screen(shows_result, play_timeout(31)));
  image shot = p.x.screenshot();
  // Each box is 30 x 160 pixels; bullets drawn over it may hide a part. One against the
  // window's edge has the centre of its pixels 14.5 pixels in.
  blob left = find(shot, kCyan, 0, shot.width / 2), right = find(shot, kCyan, shot.width / 2,
                                                                  shot.width);
  EXPECT_GT(left.count, 2400);
  EXPECT_GT(right.count, 2400);
  EXPECT_GE(left.x, 14);
  EXPECT_LE(right.x, shot.width - 14);
}

// An editor's drawing in millimetres, its boxes placed through a viewBox the game does not
// read, would leave an empty field: it is refused and the built-in arena plays.
TEST(Bullets, ADrawingInMillimetresIsRefused) {
  play p;
  p.game.write_file("level0.svg",
                    "<?xml version=\"1.0\"?>\n<svg width=\"338.6mm\" height=\"211.7mm\" "
                    "viewBox=\"0 0 1280 800\" p_match_length=\"3\">\n<g>\n" +
                        std::string(kPlainArena) + "</g>\n</svg>\n");
  expect_the_built_in_level(p);
}

}  // namespace
