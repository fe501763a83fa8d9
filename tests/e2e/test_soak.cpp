// Many short matches in a row while every key the game listens to is stormed at random:
// the game must neither crash nor grow, and in a sanitizer tree (where the game itself
// is built with ASan+UBSan or TSan) the sanitizer must have nothing to say.
//
// The storm is drawn from a seeded generator; the seed is printed, and VELL_SOAK_SEED
// replays it.
#include "e2e/harness/play_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>

using namespace e2e;

namespace {

// The three levels of the mode keys: short matches with bullets every 0.1 s so that
// walls and players are hit all the time, one with immortal bullets that bounce off the
// scoring walls and fill the arena. Level parameters carry over from one level to the
// next, so each file sets every one the others change.
struct soak_level {
  const char* file;
  int seconds;  // whole seconds of play: the clock of the get-ready second
  const char* attributes;
};
const soak_level kLevels[3] = {
    {"level0.svg", 2, "p_match_length=\"2\" p_immortal_bullets=\"0\" p_random_spray=\"1\""},
    {"level1.svg", 3, "p_match_length=\"3\" p_immortal_bullets=\"1\" p_random_spray=\"1\""},
    {"level2.svg", 3, "p_match_length=\"3\" p_immortal_bullets=\"1\" p_random_spray=\"0\""},
};
const char* const kBullets = " p_bullet_period_start=\"0.1\" p_bullet_period_end=\"0.1\"";
const char* const kArena =
    "<rect kind=\"player\" player=\"0\" x=\"100\" y=\"340\" width=\"30\" height=\"120\"/>\n"
    "<rect kind=\"player\" player=\"1\" x=\"1150\" y=\"340\" width=\"30\" height=\"120\"/>\n"
    "<rect kind=\"spawn\" x=\"630\" y=\"390\" width=\"20\" height=\"20\"/>\n";

// A sanitized game under load may take several times its length over a match.
const double kMatchTimeout = 60;

const char* const kPlayerKeys[] = {"q", "w", "a", "s", "p", "o", "semicolon", "l"};
const char* const kModeKeys[] = {"1", "2", "3", "Left", "Right"};

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int apply_mode_key(int mode, const std::string& key) {
  if (key == "Left") return mode > 0 ? mode - 1 : 0;
  if (key == "Right") return mode < 2 ? mode + 1 : 2;
  return key[0] - '1';
}

bool shows_result(const text_grid& g) {
  return g.has(20, 12, "PLAY AGAIN?  (Y/N)");
}

// A mode line with exactly the digit of mode inverse: the title's or the result's.
bool mode_line_is(const text_grid& g, int row, int col, const std::string& text, int digit,
                  int mode) {
  if (!g.has(row, col, text)) return false;
  for (int m = 0; m < 3; m++)
    if (g.inverse(col + digit + 4 * m, row) != (m == mode)) return false;
  return true;
}
bool title_mode_is(const text_grid& g, int mode) {
  return mode_line_is(g, 20, 12, "mode: 1 / 2 / 3", 6, mode);
}
bool result_mode_is(const text_grid& g, int mode) {
  return mode_line_is(g, 22, 13, "MODE:  1 / 2 / 3", 7, mode);
}

// What a sanitizer writes when it finds something.
const char* const kReports[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                "runtime error:", "WARNING: ThreadSanitizer"};

struct soak {
  play p;
  std::mt19937 rng;
  int mode = 0;           // the mode the game should be in
  int f7_presses = 0;     // F7 toggles the freeze: an even count leaves it off
  std::set<std::string> held;

  explicit soak(unsigned seed) : rng(seed) {
    // No leak check at exit: the game ends through exit(), whose static destructors free
    // the lists that hold the current match's player controllers and the texture
    // atlases, so LeakSanitizer lists those along with X11's and the UBSan runtime's own
    // lifetime allocations. A leak per match shows in the long soak's resident set.
    p.game.set_env("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0");
    p.game.set_env("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1");
#ifdef VELL_TSAN_SUPPRESSIONS
    p.game.set_env("TSAN_OPTIONS", "halt_on_error=0:suppressions=" VELL_TSAN_SUPPRESSIONS);
#endif
    for (const soak_level& level : kLevels)
      p.game.write_file(level.file, level_svg(std::string(level.attributes) + kBullets, kArena));
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

  // One or two mode keys, remembered so that the next match can be checked.
  void choose_mode() {
    for (int i = 1 + pick(2); i > 0; i--) {
      std::string key = kModeKeys[pick(5)];
      ASSERT_TRUE(p.x.key(key));
      mode = apply_mode_key(mode, key);
    }
  }

  // Random presses, holds and releases until `end`, the mode keys among them when
  // `modes`; then every key let go and the freeze left off.
  void storm(double end, bool modes) {
    while (now() < end) {
      int what = pick(modes ? 10 : 7);
      if (what < 5) {
        std::string key = kPlayerKeys[pick(8)];
        if (held.count(key)) {
          ASSERT_TRUE(p.x.key_up(key));
          held.erase(key);
        } else if (pick(2)) {
          ASSERT_TRUE(p.x.key_down(key));
          held.insert(key);
        } else {
          ASSERT_TRUE(p.x.key(key));
        }
      } else if (what < 7) {
        ASSERT_TRUE(p.x.key("F7"));
        f7_presses++;
      } else {
        ASSERT_TRUE(p.x.key(kModeKeys[pick(5)]));  // ignored until the result
      }
      usleep(pick(40) * 1000);
    }
    for (const std::string& key : held) ASSERT_TRUE(p.x.key_up(key));
    held.clear();
    if (f7_presses % 2) {
      ASSERT_TRUE(p.x.key("F7"));
      f7_presses++;
    }
  }

  // After the key that starts a match, pressed at `started`: the chosen level's clock,
  // a storm over most of the match, then its result with the mode unchanged.
  void one_match(int n, double started) {
    const soak_level& level = kLevels[mode];
    // The clock shows the level's whole seconds during the get-ready second and counts
    // down from there; a slow screenshot may first see it a little later.
    ASSERT_TRUE(p.wait_screen([&](const text_grid& g) {
      return !shows_result(g) && g.has(22, 19, "0:0");
    }, kMatchTimeout)) << "match " << n << " in mode " << mode + 1;
    int shown = p.grid.row(22, 22, 1)[0] - '0';
    EXPECT_TRUE(shown >= 0 && shown <= level.seconds)
        << "match " << n << " in mode " << mode + 1 << " is not " << level.file << "\n"
        << p.dump();
    // The match began after the key that started it and lasts at least its get-ready
    // second and its length of play: the mode keys stop well before the result.
    double earliest_end = started + 1.0 + level.seconds;
    storm(earliest_end - 1.5, true);
    if (::testing::Test::HasFatalFailure()) return;
    // With a second or more left on the clock after the last mode key the game has long
    // taken it when the result comes. A harness starved for CPU may have sent it too
    // late: then it may have met the result, and only the crash and memory checks hold.
    const text_grid& mid = p.read();
    bool modes_in_time =
        !shows_result(mid) && mid.has(22, 19, "0:0") && mid.row(22, 22, 1) != "0";
    storm(earliest_end - 0.6, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(p.wait_screen(shows_result, kMatchTimeout)) << "match " << n;
    const text_grid& g = p.grid;
    EXPECT_TRUE(g.has(19, 6, "EVERYONE WINS! SUPER TEAMWORK") || g.has(19, 15, "PLAYER 1 WIN") ||
                g.has(19, 15, "PLAYER 2 WIN")) << p.dump();
    if (!modes_in_time) {
      printf("match %d: the mode keys may have met the result; its mode is not checked\n", n);
      for (int m = 0; m < 3; m++)
        if (result_mode_is(g, m)) mode = m;
      return;
    }
    EXPECT_TRUE(p.wait_screen([&](const text_grid& r) { return result_mode_is(r, mode); }))
        << "match " << n << ": the storm changed the mode " << mode + 1;
  }
};

unsigned soak_seed() {
  const char* s = getenv("VELL_SOAK_SEED");
  unsigned seed = s && s[0] ? (unsigned)strtoul(s, nullptr, 10)
                            : (unsigned)time(nullptr) ^ ((unsigned)getpid() << 16);
  printf("soak seed %u (VELL_SOAK_SEED=%u replays it)\n", seed, seed);
  fflush(stdout);
  return seed;
}

// Plays `matches` matches; rss_at[i] is the game's resident set at the result of match
// i + 1, for the matches listed in rss_after.
void run_soak(int matches, const std::vector<int>& rss_after, std::vector<long>* rss_at) {
  soak s(soak_seed());
  s.p.start();
  ASSERT_TRUE(s.p.wait_title());
  s.choose_mode();
  ASSERT_TRUE(s.p.wait_screen([&](const text_grid& g) { return title_mode_is(g, s.mode); }));
  double started = now();
  ASSERT_TRUE(s.p.x.key("space"));
  for (int n = 1; n <= matches; n++) {
    s.one_match(n, started);
    if (::testing::Test::HasFatalFailure()) break;
    ASSERT_TRUE(s.p.game.running()) << s.p.game.err();
    for (int after : rss_after)
      if (after == n) rss_at->push_back(resident_kb(s.p.game.pid()));
    if (n == matches) break;
    s.choose_mode();
    ASSERT_TRUE(s.p.wait_screen([&](const text_grid& g) { return result_mode_is(g, s.mode); }));
    started = now();
    ASSERT_TRUE(s.p.x.key("y"));
  }
  ASSERT_TRUE(s.p.x.key("n"));
  int status = s.p.game.wait_exit(60);
  std::string err = s.p.game.err();
  EXPECT_EQ(0, status) << describe_status(status) << "\n" << err;
  for (const char* report : kReports)
    EXPECT_EQ(std::string::npos, err.find(report)) << err;

  // Bullets hit walls and players all along: the mixer had voices to play.
  std::vector<int16_t> audio = s.p.game.audio();
  size_t loud = 0;
  for (int16_t v : audio) loud += v != 0;
  EXPECT_GT(loud, 44100u) << "hardly any sound in " << audio.size() << " samples";
}

#ifndef VELL_SANITIZER
TEST(Soak, TwentyMatchesUnderAKeyStormKeepTheResidentSetSteady) {
  std::vector<long> rss;
  run_soak(20, {5, 20}, &rss);
  ASSERT_EQ(2u, rss.size());
  printf("resident set after match 5: %ld kB, after match 20: %ld kB\n", rss[0], rss[1]);
  ASSERT_GT(rss[0], 0);
  EXPECT_LE(rss[1], rss[0] * 1.05) << "grew by more than 5% from match 5 to match 20";
  EXPECT_GE(rss[1], rss[0] * 0.95);
}
#else
TEST(Soak, ThreeMatchesUnderAKeyStormLeaveNoSanitizerReport) {
  std::vector<long> unused;
  run_soak(3, {}, &unused);
}
#endif

}  // namespace
