// What one frame draws: the wrap-around images of the playfield, the banner and its life,
// the first controller's world only, and the widgets only while a menu is up.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <stdlib.h>
#include <string.h>

#include "automata/automaton.h"
#include "display/display.h"
#include "display/frame.h"
#include "game/banner.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "render/pile.h"
#include "shell/shell.h"
#include "ui/container.h"
#include "ui/menu.h"
#include "gl/support/gl_display.h"
#include "gl/support/gl_trace.h"

namespace {

// Takes a plain function pointer, so a lambda passed here cannot capture anything.
int draws_of(void (*what)()) {
  gltrace::start();
  what();
  gltrace::stop();
  return (int)gltrace::draws().size();
}

class FrameComposition : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(640, 480);
    gltest::start_display(false);
  }
  void SetUp() override {
    game_mode = 0;
    map_init();
    ASSERT_EQ(player_handler::all_players.size(), 2u);
    gltest::prepare_frame(false);
  }
  void TearDown() override {
    gltest::end_game();
  }
};

TEST_F(FrameComposition, WrapAroundDrawsOneTwoOrFourImages) {
  // Each wrapped axis doubles the images whichever way its sign points: {-1, 1} wraps both, giving
  // 2 x 2 = 4.
  const struct {
    int wx, wy, images;
  } cases[] = {{0, 0, 1}, {1, 0, 2}, {0, -1, 2}, {-1, 1, 4}};
  // Static so that the captureless lambda below can reach it.
  static player_handler* p;
  p = player_handler::all_players[0];
  for (const auto& c : cases) {
    reset_arrays();
    // Four corners make a single quad, so one image costs one draw call and the number of draws is
    // the number of images.
    for (cpVect corner : {cpv(0, 0), cpv(0, 0.1), cpv(0.1, 0.1), cpv(0.1, 0)})
      scratch[0].quads.push(corner, true, 0xFFFFFFFF, nullptr);
    p->wrapx = c.wx;
    p->wrapy = c.wy;
    EXPECT_EQ(draws_of([] { draw_all_arrays(p); }), c.images) << c.wx << "," << c.wy;
  }
  reset_arrays();
}

TEST_F(FrameComposition, TheBannerLivesItsFramesAndZeroIsForever) {
  displaying = "Ready";
  // The count drops once per frame: 2 becomes 1 with the text kept, and the next frame empties it.
  // A life of 0 is not counted down.
  displaying_life = 2;
  display();
  EXPECT_EQ(displaying, "Ready");
  EXPECT_EQ(displaying_life, 1);
  display();
  EXPECT_EQ(displaying, "");
  displaying = "Always";
  displaying_life = 0;
  for (int i = 0; i < 3; i++) display();
  EXPECT_EQ(displaying, "Always");
}

TEST_F(FrameComposition, OnlyTheFirstControllersWorldIsDrawn) {
  player_handler* second = player_handler::all_players[1];
  // Cleared first, so that the value seen afterwards must have been set by this call of display().
  player_info::current_drawing = nullptr;
  display();
  EXPECT_EQ(player_info::current_drawing, player_handler::all_players[0]->viewed);
  EXPECT_NE(player_info::current_drawing, second->viewed);
}

TEST_F(FrameComposition, WidgetsAreDrawnOnlyWhileAMenuIsUp) {
  ASSERT_TRUE(columns.empty());
  uiSpace = cp53SpaceNew();
  // The baseline is taken with an empty uiSpace already in place, so the later counts differ from
  // it only by the menu.
  const int without = draws_of(display);
  ContainerBase* menu = new ContainerBase(uiSpace, 0);
  menu->add(new ControlBase("Back", true));
  menu->commit();
  const int hidden = draws_of(display);  // a hit box, but no menu in columns
  columns.push_back(menu);
  const int shown = draws_of(display);
  // The list lets go of the menu before it is deleted, and the space is freed only after the menu
  // that was built in it.
  columns.clear();
  delete menu;
  cp53SpaceFree(uiSpace);
  uiSpace = nullptr;
  EXPECT_EQ(hidden, without);
  EXPECT_GT(shown, without);
}

TEST_F(FrameComposition, AnExitFlickersThroughFourColours) {
  make_exit(&spaces[0], li, cpRect{0, 0, 0.05, 0.05}, 0xFFFFFFFF);
  cpShape* exit = nullptr;
  cp53SpaceHashEachStatic(
      spaces[0].space,
      [](void* shape, void* found) {
        if (cp53ShapeGetCollisionType((cpShape*)shape) == CT_EXIT) *(cpShape**)found = (cpShape*)shape;
      },
      &exit);
  ASSERT_NE(exit, nullptr);
  const uint32_t flicker[4] = {drag_color, shadow_color, player_color, 0xFF00FFFF};
  // Seeding twice with the same number replays the same sequence. This holds only while
  // display_static takes one rand() for the exit on each call; an extra draw anywhere in the loop
  // would shift every later colour.
  srand(11);
  uint32_t expected[8];
  for (uint32_t& c : expected) c = flicker[rand() % 4];
  srand(11);
  for (int frame = 0; frame < 8; frame++) {
    reset_arrays();
    display_static(exit, nullptr);
    ASSERT_EQ(scratch[0].quads.size(), 12u);
    uint32_t colour;
    // Slot 2 of the quad holds a corner's colour; copying its bytes avoids any numeric conversion
    // of the slot.
    memcpy(&colour, &scratch[0].quads[2], 4);
    EXPECT_EQ(colour, expected[frame]) << frame;
  }
  reset_arrays();
}

}  // namespace
