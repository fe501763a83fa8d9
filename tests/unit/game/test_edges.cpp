// What holds the boxes in the drawing: the walls at the top and bottom, the walls or the
// edge separators at the sides, all solved by the physics as contacts; and, for a box
// flung through a wall within one step, the net beyond the walls' outer faces.
#include <math.h>

#include "game/match.h"
#include "world_support.h"

namespace {

class Edges : public game_test {
 protected:
  static cpBB box_of(player_info* p) { return cp53ShapeGetBB(p->connectors[0].shapes[0]); }

  // The world as the physics alone would hold it: no net, and the edge separators left in
  // place, so that every shape keeps its identity in the index, but meeting nothing.
  static void without_edge_rules(spaceinfo* s) {
    s->box_net = {0, 0, INFINITY, INFINITY};
    for (cpShape* shape : shapes_of(s, CT_SEPARATOR)) {
      cpBB bb = cp53ShapeGetBB(shape);
      const cpRect& d = li->level_bounds;
      if (bb.r <= d.x - d.hw || bb.l >= d.x + d.hw) cp53ShapeSetLayers(shape, 0);
    }
  }

  // Every moving body's position after each game step of a whole match, with player 1
  // steered up for `up` steps, then down for `down`, over and over; and the first step
  // after which player 1's box passes a side edge of the drawing (or the match's length).
  struct match_path {
    std::vector<std::vector<double>> frames;
    size_t passes_side;
    long net_catches;
  };
  static match_path play(int seed, bool edge_rules, int up, int down) {
    map_init();
    spaceinfo* s = &spaces[0];
    if (!edge_rules) without_edge_rules(s);
    const cpRect d = li->level_bounds;
    srandom(seed);
    game_halt = false;
    vell_automaton m;
    match_path out;
    out.passes_side = (size_t)-1;
    for (int t = 0; m.phase < MATCH_RESULT; t++) {
      s->players[0]->target = cpv(0, t % (up + down) < up ? 1.5 : -1.5);
      m.tick();
      world_step(s);
      audio_reset();
      std::vector<double> at;
      for (live_info* e : s->lives) {
        cpVect p = cp53BodyGetPos(e->connectors[0].body);
        at.push_back(p.x), at.push_back(p.y);
      }
      for (cpShape* shape : shapes_of(s, CT_BULLET)) {
        cpVect p = cp53BodyGetPos(cp53ShapeGetBody(shape));
        at.push_back(p.x), at.push_back(p.y);
      }
      out.frames.push_back(at);
      cpBB bb = box_of(s->players[0]);
      if (out.passes_side == (size_t)-1 && (bb.l < d.x - d.hw || bb.r > d.x + d.hw))
        out.passes_side = out.frames.size() - 1;
    }
    out.net_catches = s->net_catches;
    return out;
  }
};

// Whole matches of a built-in level, as shipped and immortal, with player 1 steered up and
// down and resting at both edges: every body follows the path it would follow with the
// walls alone, to the last bit, at least until player 1's box would pass a side edge of
// the drawing.
class BuiltInMatches : public Edges, public ::testing::WithParamInterface<int> {};

TEST_P(BuiltInMatches, FollowThePathsOfTheWallsAlone) {
  const int mode = GetParam();
  for (bool immortal : {false, true}) {
    std::string level = built_in(mode, immortal);
    ASSERT_FALSE(level.empty()) << mode;
    write_file("level0.svg", level);
    for (int seed = 1; seed <= 5; seed++) {
      std::string name = "level" + std::to_string(mode) + (immortal ? " immortal" : "") +
                         ", seed " + std::to_string(seed);
      SCOPED_TRACE(name);
      int up = 150 + 37 * seed, down = 140 + 23 * seed;
      match_path ours = play(seed, true, up, down), walls = play(seed, false, up, down);
      ASSERT_EQ(ours.frames.size(), walls.frames.size());
      size_t part = 0;
      while (part < ours.frames.size() && ours.frames[part] == walls.frames[part]) part++;
      if (part < ours.frames.size())
        printf("%s: the paths part after step %zu; player 1 passes a side edge after %zu\n",
               name.c_str(), part, walls.passes_side);
      else
        printf("%s: the paths never part in %zu steps\n", name.c_str(), part);
      EXPECT_GE(part, std::min(walls.passes_side, ours.frames.size()));
      EXPECT_EQ(ours.net_catches, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BuiltInMatches, ::testing::Values(0, 1, 2));

// Steered against the top or the bottom for a while, then away: the box leaves at once.
TEST_F(Edges, ABoxRestingAtAnEdgeLeavesItAsSoonAsItIsSteeredAway) {
  const std::string level = built_in(0, false);
  ASSERT_FALSE(level.empty());
  write_file("level0.svg", level);
  for (int edge : {+1, -1}) {
    for (int rest = 1; rest <= 120; rest++) {
      SCOPED_TRACE((edge > 0 ? "top, rested " : "bottom, rested ") + std::to_string(rest));
      map_init();
      spaceinfo* s = &spaces[0];
      player_info* p = s->players[0];
      const cpRect d = li->level_bounds;
      auto gap = [&] {
        cpBB bb = box_of(p);
        return edge > 0 ? d.y + d.hh - bb.t : bb.b - (d.y - d.hh);
      };
      p->target = cpv(0, 1.5 * edge);
      int steps = 0;
      while (gap() > 1e-3 && steps++ < 400) world_step(s);
      ASSERT_LT(steps, 400) << "never reached the edge";
      for (int i = 0; i < rest; i++) world_step(s);
      p->target = cpv(0, -1.5 * edge);
      double last = gap();
      for (int frame = 1; frame <= 40; frame++) {
        world_step(s);
        double now = gap();
        if (frame >= 2) {
          EXPECT_GT(now, last) << "frame " << frame;
        }
        last = now;
      }
      EXPECT_GT(last, 0.5) << "it went on its way";
      EXPECT_EQ(s->net_catches, 0);
    }
  }
}

// Where the side walls stand a bullet's side beyond the drawing, a player knocked
// sideways stops at the drawing's edge, on the edge separator, and turns back as off a
// wall; a slider and a bullet pass on to the wall. Where the walls stand on the edges
// there are no edge separators.
TEST_F(Edges, PlayersStopAtTheSideEdgesWhereTheWallsStandBeyond) {
  for (bool immortal : {false, true}) {
    SCOPED_TRACE(immortal ? "immortal" : "mortal");
    write_file("level0.svg",
               arena(rect(30, 50, 30, 30, "kind=\"slider\""),
                     std::string("p_bullet_period_start=\"100\" p_immortal_bullets=\"") +
                         (immortal ? "1\"" : "0\"")));
    map_init();
    spaceinfo* s = &spaces[0];
    const cpRect d = li->level_bounds;
    const double wall = cp53ShapeGetBB(scoreBlocks[0]).r;  // its inner face
    EXPECT_NEAR(wall, immortal ? d.x - d.hw : d.x - d.hw - 2 * wallsize.hw, 1e-6);
    size_t edge_seps = 0;
    for (cpShape* sep : shapes_of(s, CT_SEPARATOR)) {
      cpBB bb = cp53ShapeGetBB(sep);
      edge_seps += bb.r <= d.x - d.hw + 1e-9 || bb.l >= d.x + d.hw - 1e-9;
    }
    EXPECT_EQ(edge_seps, immortal ? 0u : 2u);

    player_info* p = s->players[0];
    live_info* slider = s->lives.back();
    const double speed = 10;  // the player brakes: enough to reach the edge
    cp53BodySetVel(p->connectors[0].body, cpv(-speed, 0));
    cp53BodySetVel(slider->connectors[0].body, cpv(-speed, 0));
    double player_left = INFINITY, slider_left = INFINITY;
    for (int i = 0; i < 40; i++) {
      world_step(s);
      player_left = std::min(player_left, cp53ShapeGetBB(p->connectors[0].shapes[0]).l);
      slider_left = std::min(slider_left, cp53ShapeGetBB(slider->connectors[0].shapes[0]).l);
    }
    const double step = speed * physics_dt;  // how far a contact may let it in
    EXPECT_GE(player_left, d.x - d.hw - step);
    EXPECT_LT(player_left, d.x - d.hw + step) << "it reached the edge";
    EXPECT_GT(cp53BodyGetVel(p->connectors[0].body).x, 0) << "and turned back";
    EXPECT_GE(slider_left, wall - step);
    EXPECT_LT(slider_left, wall + step) << "the slider reached the wall";
    EXPECT_EQ(s->net_catches, 0);
  }
}

}  // namespace
