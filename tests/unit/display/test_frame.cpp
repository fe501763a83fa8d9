#include <string.h>

#include "display/display.h"
#include "display/frame.h"
#include "render/pile.h"
#include "unit/game/world_support.h"

namespace {

// The colour slot of each quad pushed into scratch list 0.
std::vector<uint32_t> quad_colours() {
  std::vector<uint32_t> out;
  const pile& q = scratch[0].quads;
  for (size_t v = 0; v + 12 <= q.size(); v += 12) {
    uint32_t c;
    memcpy(&c, &q[v + 2], 4);
    for (int corner = 1; corner < 4; corner++) {
      uint32_t same;
      memcpy(&same, &q[v + 3 * corner + 2], 4);
      EXPECT_EQ(same, c);
    }
    out.push_back(c);
  }
  return out;
}

class FrameColours : public game_test {
 protected:
  void SetUp() override {
    game_test::SetUp();
    write_file("level0.svg",
               arena(rect(300, 100, 20, 20, "kind=\"slider\"") + rect(400, 100, 20, 20, "kind=\"sep\"") +
                     rect(390, 290, 20, 20, "kind=\"spawn\"")));
    map_init();
    make_button(&spaces[0], li, cpRect{1, 0.5, 0.05, 0.05}, 0xFFFFFFFF);  // no level kind makes one
    make_block(&spaces[0], li, wallsize, cpvzero, 0, 0xFFFFFFFF);
    scratch[0].clear();
  }
  std::vector<uint32_t> colours_of(int type, bool active) {
    scratch[0].clear();
    for (cpShape* s : shapes_of(&spaces[0], type)) (active ? display_active : display_static)(s, nullptr);
    return quad_colours();
  }
};

TEST_F(FrameColours, ActiveShapesByCollisionType) {
  EXPECT_EQ(colours_of(CT_PLAYER, true), (std::vector<uint32_t>{player_color, player_color}));
  EXPECT_EQ(colours_of(CT_BULLET, true), (std::vector<uint32_t>{drag_color}));
  EXPECT_EQ(colours_of(CT_SLIDER, true), (std::vector<uint32_t>{slider_color}));
  EXPECT_EQ(colours_of(CT_WALL, true).size(), 4u);
  EXPECT_EQ(colours_of(CT_WALL, true)[0], wall_color);
}

TEST_F(FrameColours, StaticShapesOnlyWhenTheyShow) {
  EXPECT_TRUE(colours_of(CT_WALL, false).empty());
  EXPECT_TRUE(colours_of(CT_SEPARATOR, false).empty());  // never touched
  EXPECT_EQ(colours_of(CT_BUTTON, false), (std::vector<uint32_t>{shadow_color}));
  for (cpShape* s : shapes_of(&spaces[0], CT_SEPARATOR))
    static_cast<switch_info*>((live_info*)cp53BodyGetUserData(cp53ShapeGetBody(s)))->last_touch = ticks;
  for (cpShape* s : shapes_of(&spaces[0], CT_BUTTON))
    static_cast<switch_info*>((live_info*)cp53BodyGetUserData(cp53ShapeGetBody(s)))->last_touch = ticks;
  EXPECT_EQ(colours_of(CT_SEPARATOR, false), (std::vector<uint32_t>{shadow_color}));
  EXPECT_EQ(colours_of(CT_BUTTON, false), (std::vector<uint32_t>{button2_color}));
}

}  // namespace
