// The bullet drag maps window pixels into the world under the first player's camera,
// which the per-frame update loads before the entities' hooks run.
#include <gtest/gtest.h>

#include "automata/automaton.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "render/glstate.h"
#include "shell/shell.h"
#include "gl/support/gl_window.h"

class BulletDrag : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { gltest::open_window(1024, 768); }
  void SetUp() override {
    gltest::reset_state();
    gl2 = GetParam();
    game_mode = 0;  // the built-in 1280 x 800 drawing: zoomed out to fit a 4:3 window
    map_init();
  }
  void TearDown() override {
    player_handler::end_all();
    automata_deletion_pass();
    free_worlds();
    gl2 = false;
  }
};

TEST_P(BulletDrag, PixelsBecomeWorldPointsUnderTheFirstCamera) {
  spaceinfo* s = &spaces[0];
  player_handler* first = player_handler::all_players[0];
  ASSERT_NEAR(first->zoom, (4.0 / 3) / 1.6, 1e-12);
  const cpVect camera = first->camera;  // the drawing's centre, (1.6, 1)
  struct {
    int x, y;
    cpVect world;
  } cases[] = {
      {512, 384, camera},
      {0, 0, cpv(camera.x - (4.0 / 3) / first->zoom, camera.y + 1 / first->zoom)},
      {1024, 768, cpv(camera.x + (4.0 / 3) / first->zoom, camera.y - 1 / first->zoom)},
  };
  for (auto& c : cases) {
    block_info* b = make_block(s, li, cpRect{1, 1, 0.02, 0.02}, cpvzero, 0, 0xFFFFFFFF);
    b->dragged = true;
    b->mouse[0] = c.x;
    b->mouse[1] = c.y;
    b->grab_offset = cpv(0.01, -0.01);
    s->lives.push_back(b);
    cpBody* body = b->connectors[0].body;
    cp53BodySetVelocityFunc(body, blockVelocityFunc);

    program_update();
    EXPECT_EQ(b->drag_tick, ticks);
    EXPECT_NEAR(b->drag_target.x, c.world.x - 0.01, 1e-5) << c.x << "," << c.y;
    EXPECT_NEAR(b->drag_target.y, c.world.y + 0.01, 1e-5) << c.x << "," << c.y;
    // Pulled a third of the rest of the way at each step after the first, which moves
    // the body before its velocity is set.
    cpVect left = cpvsub(b->drag_target, cp53BodyGetPos(body));
    cpVect start = cpvsub(b->drag_target, cpv(1, 1));
    EXPECT_NEAR(left.x, start.x * 4 / 9, 1e-6);
    EXPECT_NEAR(left.y, start.y * 4 / 9, 1e-6);

    s->lives.pop_back();
    b->dragged = false;
  }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, BulletDrag, ::testing::Bool());
