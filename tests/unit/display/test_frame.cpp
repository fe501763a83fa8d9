/*
 * Checks which shapes the display code turns into quads, and with what colour and corners. The
 * fixture builds a small level, then display_active or display_static pushes shapes into scratch
 * list 0, and quad_colours() reads the pile back. A quad is 12 floats: four corners of x, y and a
 * colour. The pile only grows as shapes are drawn, so it is cleared before each reading that
 * counts.
 */
#include <string.h>

#include <algorithm>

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
    // The slot holds the colour's raw bits in a float's place, so they are copied; a numeric
    // conversion would change them.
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
    // The level file has to be written before this builds the space that the next calls add to.
    map_init();
    make_button(&spaces[0], li, cpRect{1, 0.5, 0.05, 0.05}, 0xFFFFFFFF);  // no level kind makes one
    make_block(&spaces[0], li, wallsize, cpvzero, 0, 0xFFFFFFFF);
    scratch[0].clear();
  }
  std::vector<uint32_t> colours_of(int type, bool active) {
    // Without this, a second call in the same test would also return the first call's quads.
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
  // Unlike a separator, a button shows before it is touched, in the shadow colour.
  EXPECT_EQ(colours_of(CT_BUTTON, false), (std::vector<uint32_t>{shadow_color}));
  for (cpShape* s : shapes_of(&spaces[0], CT_SEPARATOR))
    static_cast<switch_info*>((live_info*)cp53BodyGetUserData(cp53ShapeGetBody(s)))->last_touch = ticks;
  for (cpShape* s : shapes_of(&spaces[0], CT_BUTTON))
    static_cast<switch_info*>((live_info*)cp53BodyGetUserData(cp53ShapeGetBody(s)))->last_touch = ticks;
  // The level's own separator and the two at the side edges, outside the view.
  EXPECT_EQ(colours_of(CT_SEPARATOR, false), std::vector<uint32_t>(3, shadow_color));
  EXPECT_EQ(colours_of(CT_BUTTON, false), (std::vector<uint32_t>{button2_color}));
}

// A box the physics keeps with fewer than four corners is left out of the pile, so the
// squares after it still take their own four vertices.
TEST_F(FrameColours, DegenerateShapeBetweenTwoSquaresLeavesThemExact) {
  // These are all exact binary fractions, so the edges can be compared with EXPECT_EQ: the first
  // square runs from 0.25 to 0.75 both ways, the second from 1.375 to 1.625 across.
  const cpRect squares[2] = {{0.5, 0.5, 0.25, 0.25}, {1.5, 1.0, 0.125, 0.125}};
  block_info* first = make_block(&spaces[0], li, squares[0], cpvzero, 0, 0xFFFFFFFF);
  block_info* point = make_block(&spaces[0], li, cpRect{1, 1, 0, 0}, cpvzero, 0, 0xFFFFFFFF);
  block_info* last = make_block(&spaces[0], li, squares[1], cpvzero, 0, 0xFFFFFFFF);
  // The test means nothing unless the zero-sized box really loses corners, so that is checked
  // first.
  ASSERT_LT(cp53PolyShapeGetNumVerts(point->connectors[0].shapes[0]), 4);
  scratch[0].clear();
  for (block_info* b : {first, point, last}) display_active(b->connectors[0].shapes[0], nullptr);
  ASSERT_EQ(scratch[0].quads.size(), 24u);
  // The point is left out, so q is also the quad's place in the pile: the last square starts at
  // float 12, not 24.
  block_info* drawn[2] = {first, last};
  for (int q = 0; q < 2; q++) {
    cpShape* shape = drawn[q]->connectors[0].shapes[0];
    cpVect at = cp53BodyGetPos(cp53ShapeGetBody(shape));
    float l = 1e9f, b = 1e9f, r = -1e9f, t = -1e9f;
    for (int i = 0; i < 4; i++) {
      // Vertices are relative to the body, so its position is added; that is enough while the body
      // is unrotated.
      cpVect v = cpvadd(cp53PolyShapeGetVert(shape, i), at);
      float x = scratch[0].quads[q * 12 + i * 3], y = scratch[0].quads[q * 12 + i * 3 + 1];
      EXPECT_EQ(x, (float)v.x) << q << " " << i;
      EXPECT_EQ(y, (float)v.y) << q << " " << i;
      l = std::min(l, x), r = std::max(r, x), b = std::min(b, y), t = std::max(t, y);
    }
    EXPECT_EQ(l, (float)(squares[q].x - squares[q].hw)) << q;
    EXPECT_EQ(r, (float)(squares[q].x + squares[q].hw)) << q;
    EXPECT_EQ(b, (float)(squares[q].y - squares[q].hh)) << q;
    EXPECT_EQ(t, (float)(squares[q].y + squares[q].hh)) << q;
  }
  EXPECT_EQ(quad_colours(), (std::vector<uint32_t>{drag_color, drag_color}));
}

}  // namespace
