// Whole frames drawn through display() on the GLSL back end look like the same frames
// on the fixed-function back end: the world with players, bullets and the banner, and a
// text screen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "automata/automaton.h"
#include "automata/type_automaton.h"
#include "game/banner.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/world.h"
#include "render/glstate.h"
#include "shell/shell.h"
#include "gl/support/gl_display.h"

using gltest::rgba;

// Pixels whose channels differ by more than tolerance, and how many pixels are lit.
struct difference {
  int off = 0, lit = 0;
};

static difference compare(const std::vector<rgba>& a, const std::vector<rgba>& b,
                          int tolerance) {
  difference d;
  for (size_t i = 0; i < a.size(); i++) {
    const rgba &x = a[i], &y = b[i];
    if (abs(x.r - y.r) > tolerance || abs(x.g - y.g) > tolerance || abs(x.b - y.b) > tolerance)
      d.off++;
    if (x.r || x.g || x.b) d.lit++;
  }
  return d;
}

class FrameBackEnds : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(640, 480);
    gltest::start_display(false);
  }
  void TearDown() override {
    gltest::end_game();
    gl2 = false;
  }
  static void expect_alike(const char* what) {
    const std::vector<rgba> fixed = gltest::display_frame(false);
    const std::vector<rgba> glsl = gltest::display_frame(true);
    const difference d = compare(fixed, glsl, 2);
    EXPECT_GT(d.lit, 1000) << what << ": the frame shows something";
    // Edges may fall a pixel apart where the two pipelines round a vertex differently.
    EXPECT_LE(d.off, (int)fixed.size() / 10000) << what << ": pixels that differ";
  }
};

TEST_F(FrameBackEnds, WorldWithPlayersBulletsAndBanner) {
  game_mode = 0;
  map_init();
  ASSERT_EQ(player_handler::all_players.size(), 2u);
  spaceinfo* s = &spaces[0];
  const cpRect bounds = li->level_bounds;
  for (int i = 0; i < 6; i++) {
    const cpRect at = {bounds.x + (i - 2.5) * bounds.hw / 4, bounds.y + (i % 3 - 1) * bounds.hh / 3,
                       0.03, 0.03};
    s->lives.push_back(make_block(s, li, at, cpvzero, 0, 0xFFFFFFFF));
  }
  displaying = "GLSL 1.10";
  displaying_life = 0;
  expect_alike("world");
}

TEST_F(FrameBackEnds, TextScreen) {
  type_automaton* screen = new type_automaton;
  screen->set(2, 1, "THE QUICK BROWN FOX", false);
  screen->set(2, 3, "JUMPS OVER 13 LAZY DOGS", true);
  for (int col = 0; col < text_columns; col++) {
    screen->set(col, 20, (unsigned char)('A' + col % 26), col % 2 == 1);
    screen->colour[20 * text_columns + col] = 0xFF000000 | (uint32_t)(col * 6) << 8 | 0xFF;
  }
  screen->push();
  expect_alike("text screen");
}
