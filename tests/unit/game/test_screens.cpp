/*
 * Checks the match texts, the shot timing, the logo and the title screen without opening a window.
 * The plain functions are called with fixed numbers, while the screens are driven by hand through
 * tick() and input() and judged by the characters left in their text grid. Those tests share the
 * globals ticks, game_mode and next_cli, which the fixture tidies after each one.
 */
#include <gtest/gtest.h>

#include <string>

#include "automata/automaton.h"
#include "game/level.h"
#include "game/logo.h"
#include "game/match.h"
#include "game/program.h"
#include "game/title.h"
#include "shell/shell.h"
#include "common/sdl_events.h"

namespace {

// The grid is stored row by row, so a cell lies at y * text_columns + x. Nothing is range-checked:
// x + n beyond text_columns runs on into the next row.
std::string row(const type_automaton& t, int y, int x = 0, int n = text_columns) {
  return std::string((const char*)t.text + y * text_columns + x, n);
}

TEST(MatchText, ClockAndResult) {
  struct { int seconds; const char* text; } clocks[] = {
      {40, "0:40"}, {65, "1:05"}, {0, "0:00"}, {9, "0:09"}, {10, "0:10"}, {600, "10:00"}};
  for (auto c : clocks) EXPECT_EQ(match_clock_text(c.seconds), c.text) << c.seconds;

  struct { int a, b; const char* text; int column; } results[] = {
      {3, 3, "EVERYONE WINS! SUPER TEAMWORK", 6},
      {2, 5, "PLAYER 2 WIN", 15},
      {5, 2, "PLAYER 1 WIN", 15},
  };
  for (auto r : results) {
    // The column starts at -1, which no case expects, so a result that leaves it unset fails.
    int scores[2] = {r.a, r.b}, column = -1;
    EXPECT_EQ(match_result_text(scores, &column), r.text);
    EXPECT_EQ(column, r.column);
  }
}

TEST(MatchShots, IntervalShrinksFromTwoSecondsToAnEighth) {
  bullet_period_start = 2.0;
  bullet_period_end = 0.1;
  bullet_period_maxout = 30.0;
  bullet_period_curve = 2.0;
  // These figures use 80 ticks to the second: 2.0 s is 160 ticks, 0.1 s is 8, and the 30 s limit
  // falls at tick 2400.
  EXPECT_EQ(match_next_shot(0), 160);
  EXPECT_EQ(match_next_shot(2400), 2408);  // from 30 s of play on: 8 ticks
  EXPECT_EQ(match_next_shot(3000), 3008);
  int mid = match_next_shot(1200) - 1200;  // 15 s: between the two
  EXPECT_GT(mid, 8);
  EXPECT_LT(mid, 160);
}

TEST(Logo, PressScheduleMatchesTheTypist) {
  const int frames[11] = {9, 22, 28, 33, 54, 60, 71, 81, 94, 115, 123};
  // The table counts frames from 1 and logo_press_frame from 0, hence the + 1.
  for (int k = 0; k < 11; k++) EXPECT_EQ(logo_press_frame(k) + 1, frames[k]) << k;
}

class Screens : public ::testing::Test {
 protected:
  void TearDown() override {
    for (automaton* a : automata) a->die();
    automata_deletion_pass();
    delete next_cli;
    game_mode = 0;
    ticks = 0;
  }
};

TEST_F(Screens, LogoTypesTheLineThenHandsOverOnce) {
  logo_automaton* logo = new logo_automaton;
  newtype(logo);
  std::string seen[130];
  for (int f = 0; f < 124; f++) {
    ticks = 0;  // cursor hidden: the rows hold only the typed text
    logo->tick();
    seen[f] = row(*logo, 0, 0, 11);
    // Frame 123 is left out because the handover happens there; row 1 is not checked at all.
    if (f < 123) {
      for (int y = 2; y < text_rows; y++) ASSERT_EQ(row(*logo, y), std::string(40, ' '));
    }
  }
  EXPECT_EQ(seen[0], "]          ");
  EXPECT_EQ(seen[94], "]LOAD VOX  ");
  // The A is the ninth key, 94 in the schedule above, and first shows at index 95.
  EXPECT_EQ(seen[95], "]LOAD VOXA ");
  ASSERT_NE(next_cli, nullptr);  // queued on frame 123
  type_automaton* title = next_cli;
  EXPECT_EQ(row(*logo, 0), std::string(40, ' '));
  logo->tick();  // the extra tick before deletion changes nothing
  EXPECT_EQ(next_cli, title);
}

TEST_F(Screens, LogoCursorBlinksEveryTenTicks) {
  logo_automaton logo;
  // Tick 10 shows the cursor and tick 20 hides it, right after the prompt as nothing is typed yet.
  ticks = 10;
  logo.tick();
  EXPECT_EQ(logo.text[1], 0x7F);
  ticks = 20;
  logo.tick();
  EXPECT_EQ(logo.text[1], ' ');
}

TEST_F(Screens, ModeKeysChooseWithoutStartingAMatch) {
  attract_automaton* title = new attract_automaton;
  newtype(title);
  // Order matters, as each key acts on the mode the last one left: right stops at 2, left at 0,
  // and tab, F3 and up keep 1.
  struct { SDLKey key; int mode; } cases[] = {
      {SDLK_2, 1}, {SDLK_RIGHT, 2}, {SDLK_RIGHT, 2}, {SDLK_1, 0}, {SDLK_LEFT, 0}, {SDLK_3, 2},
      {SDLK_LEFT, 1}, {SDLK_TAB, 1}, {SDLK_F3, 1}, {SDLK_UP, 1},
  };
  for (auto c : cases) {
    SDL_Event e = key_down(c.key);
    title->input(e);
    EXPECT_EQ(game_mode, c.mode) << c.key;
  }
  EXPECT_EQ(next_cli, nullptr);
  title->tick();
  // Modes count from 0 but are shown from 1, so mode 1 marks the 2 by setting its high bit.
  EXPECT_EQ(row(*title, 20, 12, 15), std::string("mode: 1 / ") + (char)('2' | 0x80) + " / 3");
}

TEST(TitleKeys, OnlyChoosingKeysAreReserved) {
  for (SDLKey k : {SDLK_F1, SDLK_F12, SDLK_0, SDLK_9, SDLK_TAB, SDLK_UP, SDLK_DOWN, SDLK_LEFT,
                   SDLK_RIGHT})
    EXPECT_FALSE(title_key_starts_match(k)) << k;
  // F13 lies just past the reserved F1 to F12 and so starts a match.
  for (SDLKey k : {SDLK_a, SDLK_SPACE, SDLK_RETURN, SDLK_LSHIFT, SDLK_q, SDLK_F13})
    EXPECT_TRUE(title_key_starts_match(k)) << k;
}

}  // namespace
