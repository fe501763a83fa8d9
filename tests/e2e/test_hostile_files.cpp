// Files in the working directory made to break the game: levels nested or attributed
// beyond reason, links to devices, FIFOs, parameters the match cannot carry, a level
// without a spawn area. Each is loaded or refused at once, and the game plays on.
#include "e2e/harness/play_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const rgba kCyan = {0, 255, 255, 255};  // players

const char* const kPlayers =
    "<rect kind=\"player\" player=\"0\" x=\"100\" y=\"340\" width=\"30\" height=\"120\"/>\n"
    "<rect kind=\"player\" player=\"1\" x=\"1150\" y=\"340\" width=\"30\" height=\"120\"/>\n";

std::string nested_level(int depth) {
  std::string s = "<?xml version=\"1.0\"?>\n<svg width=\"1280\" height=\"800\">";
  s.reserve(s.size() + 7 * (size_t)depth + 16);
  for (int i = 0; i < depth; i++) s += "<g>";
  for (int i = 0; i < depth; i++) s += "</g>";
  return s + "</svg>\n";
}

// A playable level, then groups that only a misread comment would hide: "<!-->" does not
// close itself, so the groups nest inside the root.
std::string hidden_nest_level(int depth) {
  std::string level = short_level(20);
  std::string hidden = "<!--> <x a=\" --> ";
  hidden.reserve(hidden.size() + 3 * (size_t)depth + 16);
  for (int i = 0; i < depth; i++) hidden += "<g>";
  hidden += " \" /> -->\n";
  return level.insert(level.rfind("</svg>"), hidden);
}

std::string attributed_level(int attributes) {
  std::string a;
  for (int i = 0; i < attributes; i++) a += " a" + std::to_string(i) + "=\"1\"";
  return level_svg(a, kPlayers);
}

// The built-in level of mode 1 runs 40 s: its clock, in the get-ready second or just after.
bool builtin_clock(const text_grid& g) {
  return g.has(22, 19, "0:40") || g.has(22, 19, "0:39");
}

bool shows_result(const text_grid& g) {
  return g.has(20, 12, "PLAY AGAIN?  (Y/N)");
}

// The lines of standard error that name the level file of mode 1.
std::vector<std::string> level_lines(const std::string& err) {
  std::vector<std::string> out;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.find("level0.svg") != std::string::npos) out.push_back(line);
  return out;
}

// After the start key the built-in level plays, and Escape ends the game.
void expect_builtin_match_and_escape(play& p) {
  ASSERT_TRUE(p.wait_title());
  p.x.key("space");
  ASSERT_TRUE(p.wait_screen(builtin_clock)) << "no match on the built-in level";
  ASSERT_TRUE(p.wait_screen([](const text_grid& g) { return g.has(22, 19, "0:3"); }));
  p.x.key("Escape");
  EXPECT_EQ(0, p.game.wait_exit(kTimeout)) << p.game.err();
}

TEST(HostileFiles, UnreadableLevelsFallBackToTheBuiltInOne) {
  const struct {
    const char* what;
    std::function<void(Game& game, const std::string& path)> make;
    bool absent;
  } cases[] = {
      {"200,000 nested groups",
       [](Game& game, const std::string&) { game.write_file("level0.svg", nested_level(200000)); },
       false},
      {"100,000 groups behind a comment that does not close",
       [](Game& game, const std::string&) {
         game.write_file("level0.svg", hidden_nest_level(100000));
       },
       false},
      {"100,000 attributes on the root",
       [](Game& game, const std::string&) {
         game.write_file("level0.svg", attributed_level(100000));
       },
       false},
      {"a link to /dev/zero",
       [](Game&, const std::string& path) { ASSERT_EQ(0, symlink("/dev/zero", path.c_str())); },
       true},
      {"a FIFO", [](Game&, const std::string& path) { ASSERT_EQ(0, mkfifo(path.c_str(), 0600)); },
       true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    play p;
    c.make(p.game, p.game.dir() + "/level0.svg");
    p.start();
    expect_builtin_match_and_escape(p);
    // A link to a device and a FIFO count as absent: no refusal to tell.
    EXPECT_EQ(level_lines(p.game.err()).size(), c.absent ? 0u : 1u) << p.game.err();
  }
}

// The author of a refused level reads why on standard error, in one line, while the
// built-in arena plays.
TEST(HostileFiles, RefusedLevelSaysWhyOnStandardError) {
  std::string seps;
  for (int i = 0; i < 17; i++)
    seps += "<rect kind=\"sep\" x=\"0\" y=\"0\" width=\"1280\" height=\"800\"/>\n";
  play p;
  p.game.write_file("level0.svg", level_svg("", kPlainArena + seps));
  p.start();
  expect_builtin_match_and_escape(p);
  EXPECT_EQ(level_lines(p.game.err()),
            std::vector<std::string>{"level0.svg is refused: the separators meet 17 times the "
                                     "drawing's cells, over 16; the built-in arena plays "
                                     "instead"});
}

TEST(HostileFiles, ControlsFileThatIsAFifoLeavesTheDefaultKeys) {
  play p;
  ASSERT_EQ(0, mkfifo((p.game.dir() + "/controls.obj").c_str(), 0600));
  p.game.write_file("level0.svg", short_level(20));
  p.start();
  ASSERT_TRUE(p.start_match());
  EXPECT_GT(rise_while_held(p, "w"), 20) << "player 1's default up key";
}

TEST(HostileFiles, MatchLengthBeyondADayIsIgnored) {
  play p;
  p.game.write_file("level0.svg", short_level(1e12));
  p.start();
  ASSERT_TRUE(p.start_match());
  EXPECT_TRUE(p.wait_screen(builtin_clock)) << "the length before it, 40 s, carries over";
  EXPECT_FALSE(p.grid.has(22, 19, "447392"));
  p.x.key("Escape");
  EXPECT_EQ(0, p.game.wait_exit(kTimeout));
}

// Parameters that once made shots of no velocity or one on every tick: a 3 s match plays
// to its result.
TEST(HostileFiles, ShortMatchesWithUnusableAimOrCurveEndWithTheirResult) {
  for (const char* params : {"p_aim_period_offset=\"1e308\"",
                             "p_bullet_period_curve=\"-1\" p_bullet_period_maxout=\"1\""}) {
    SCOPED_TRACE(params);
    play p;
    p.game.write_file("level0.svg", short_level(3, params));
    p.start();
    ASSERT_TRUE(p.start_match());
    EXPECT_TRUE(p.wait_text(22, 19, "0:02"));
    EXPECT_TRUE(p.wait_screen(shows_result));
    EXPECT_TRUE(p.game.running()) << p.game.err();
  }
}

// Without a spawn area the level is refused: the built-in arena plays, with its boxes and
// nothing smeared across the screen.
TEST(HostileFiles, LevelWithoutSpawnAreaIsRefused) {
  play p;
  p.game.write_file("level0.svg", level_svg("p_match_length=\"3\"", kPlayers));
  p.start();
  ASSERT_TRUE(p.start_match());
  ASSERT_TRUE(p.wait_screen(builtin_clock));
  // Two seconds of play on the clock: the first shots are in the air.
  ASSERT_TRUE(p.wait_screen([](const text_grid& g) {
    int left = match_clock(g);
    return left >= 0 && left <= 38;
  }));
  image shot = p.x.screenshot();
  size_t lit = 0;
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) {
      rgba c = shot.at(x, y);
      if (c.r || c.g || c.b) lit++;
    }
  EXPECT_GT(shot.count(kCyan), 2000u);
  EXPECT_LT(lit, (size_t)shot.width * shot.height / 20) << "shapes smeared over the screen";
  EXPECT_TRUE(p.game.running());
}

}  // namespace
