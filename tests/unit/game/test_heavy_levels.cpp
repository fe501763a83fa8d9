// Levels drawn to be heavy, as a level author could draw them: each is refused, or plays
// its match with the physics index's work bounded in its own terms (the cells each
// moving shape covers and the shapes that share a cell), and no edge of the drawing
// ever speeds a box up.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>

#include "game/match.h"
#include "world_support.h"

namespace {

std::string box(double x, double y, double w, double h, const char* attrs) {
  char buf[240];
  snprintf(buf, sizeof buf, "<rect x=\"%.17g\" y=\"%.17g\" width=\"%.17g\" height=\"%.17g\" %s/>\n",
           x, y, w, h, attrs);
  return buf;
}

// Both players, narrow and near their walls, on a drawing of W x H.
std::string two_players(double W, double H) {
  return box(W * 0.05, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"0\"") +
         box(W * 0.93, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"1\"");
}

// n copies of a box, each dy lower than the one before.
std::string boxes(int n, double x, double y, double w, double h, double dy, const char* attrs) {
  std::string out;
  for (int i = 0; i < n; i++) out += box(x, y + i * dy, w, h, attrs);
  return out;
}

const char* const kSlider = "kind=\"slider\"";
const char* const kPlayer0 = "kind=\"player\" player=\"0\"";
const char* const kPlayer1 = "kind=\"player\" player=\"1\"";

// Every parameter a case relies on, since a level keeps what the one before it set.
const std::string kFast =
    "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" p_match_length=\"40\" "
    "p_immaterial_bullets=\"0\" ";
const std::string kUp = "p_aim_period_swing=\"0\" p_aim_period_offset=\"0.5\" p_random_spray=\"0\" ";
const std::string kSpray =
    "p_aim_period_swing=\"0.125\" p_aim_period_offset=\"0.8125\" p_random_spray=\"1\" ";
const std::string kMortal = "p_immortal_bullets=\"0\" ", kImmortal = "p_immortal_bullets=\"1\" ";

const int kSeconds = 15;  // of play, for each level

// Squares are no narrower than an eighth of a cell: nine of them side by side span one.
const int kSquaresOnACell = 9 * 9;

class HeavyLevels : public game_test {
 protected:
  void load(double W, double H, const std::string& root, const std::string& body) {
    char size[80];
    snprintf(size, sizeof size, "width=\"%.17g\" height=\"%.17g\" ", W, H);
    write_file("level0.svg", svg(size + root, "<g>\n" + body + "</g>\n"));
    map_init();
  }
  bool refused() const { return li->name != "level0.svg"; }
};

// On the rules before these, each of these levels played far below the frame rate: the
// physics index took tens of thousands of entries at every step, or hundreds of squares
// on one cell.
TEST_F(HeavyLevels, EachIsRefusedOrKeepsThePhysicsIndexBounded) {
  const double W = 12800, H = 800;
  const std::string spawn20 = box(6390, 100, 20, 20, "");
  std::string thin_spread;
  for (int i = 0; i < 62; i++) thin_spread += box(0, 6 + i * 12.7, W, 0.001, kSlider);
  struct {
    const char* name;
    double W, H;
    std::string root, body;
    bool refused;
  } cases[] = {
      {"62 thin sliders stacked on one line", W, H, kFast + kSpray + kMortal,
       two_players(W, H) + boxes(62, 0, 400, W, 0.001, 0, kSlider) + spawn20, true},
      {"62 sliders stacked over the drawing's width", W, H, kFast + kSpray + kImmortal,
       two_players(W, H) + boxes(62, 0, 0, W, 25.7, 0, kSlider) + box(6390, 3, 20, 20, ""), true},
      {"players as large as the drawing pinning 62 thin sliders", W, H, kFast + kSpray + kImmortal,
       box(0, 0, W, H, kPlayer0) + box(0, 0, W, H, kPlayer1) + thin_spread + spawn20, true},
      {"62 sliders over the whole drawing", 1600, 100, kFast + kSpray + kMortal,
       two_players(1600, 100) + boxes(62, 0, 0, 1600, 100, 0, kSlider) + box(790, 40, 20, 20, ""),
       true},
      {"squares of 2^-9", W, H, kFast + kSpray + kMortal,
       two_players(W, H) + box(6400, 400, 0.001953125, 0.001953125, ""), true},
      {"a drawing a million times as high as wide", 1, 1e6, kFast + kSpray + kMortal,
       two_players(1, 1e6) + box(0.5, 5e5, 0.001953125, 0.001953125, ""), true},
      {"boxes covering the drawing twice", 1600, 100, kFast + kSpray + kMortal,
       box(0, 0, 800, 50, kPlayer0) + box(800, 50, 800, 50, kPlayer1) +
           box(0, 0, 1600, 100, kSlider) + box(790, 40, 20, 20, ""),
       false},
      {"players as large as the drawing", 1600, 100, kFast + kSpray + kImmortal,
       box(0, 0, 1600, 100, kPlayer0) + box(0, 0, 1600, 100, kPlayer1) + box(790, 40, 20, 20, ""),
       false},
      {"squares as large as the arena, immortal", 1600, 100, kFast + kSpray + kImmortal,
       two_players(1600, 100) + box(750, 0, 100, 100, ""), false},
      {"squares as large as the arena, straight up", 1600, 100, kFast + kUp + kMortal,
       two_players(1600, 100) + box(750, 0, 100, 100, ""), false},
      {"a column through the spawn", 1280, 800, kFast + kUp + kImmortal,
       two_players(1280, 800) + box(630, 390, 20, 20, ""), false},
      {"62 sliders stacked on one spot", 1280, 800, kFast + kSpray + kMortal,
       two_players(1280, 800) + boxes(62, 300, 300, 40, 40, 0, kSlider) + box(630, 390, 20, 20, ""),
       false},
      {"62 sliders stacked, piled as far as the rules allow", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(62, 300, 200, 580, 30, 0, kSlider) + box(630, 390, 20, 20, ""),
       false},
      {"the smallest squares, immortal, on the widest drawing", W, H, kFast + kSpray + kImmortal,
       two_players(W, H) + box(6397.5, 397.5, 5, 5, ""), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.W, c.H, c.root, c.body);
    EXPECT_EQ(refused(), c.refused);
    if (refused()) continue;
    spaceinfo* s = &spaces[0];
    std::vector<double> cells;
    for (live_info* e : s->lives) {
      cpBB bb = cp53ShapeGetBB(e->connectors[0].shapes[0]);
      cells.push_back(world_cells((bb.r - bb.l) / 2, (bb.t - bb.b) / 2));
    }
    const double pile = level_pile_cells(cells);
    EXPECT_LE(pile, level_max_pile_cells);
    srandom(1);
    game_halt = false;
    vell_automaton m;
    index_load most;
    int steps = 0;
    for (int t = 0; t < 81 + kSeconds * 80; t++) {
      m.tick();
      world_step(s);
      steps++;
      audio_reset();  // the hits queued, which no callback takes here
      if (t % 20) continue;
      index_load now = measure_index(s);
      most.box_cells = std::max(most.box_cells, now.box_cells);
      most.bullet_cells = std::max(most.bullet_cells, now.bullet_cells);
      most.most_bullets = std::max(most.most_bullets, now.most_bullets);
      most.box_pairs = std::max(most.box_pairs, now.box_pairs);
      ASSERT_LE(s->bullets, s->max_bullets);
    }
    EXPECT_EQ(steps, 81 + kSeconds * 80);
    EXPECT_LE(most.box_cells + most.box_pairs, pile) << "boxes crowd as no pile could";
    EXPECT_LE(most.bullet_cells, world_max_bullet_cells);
    EXPECT_LE(most.most_bullets, kSquaresOnACell) << "squares on the most crowded cell";
  }
}

// Levels at the rules' bounds load; just past them they are refused.
TEST_F(HeavyLevels, TheIndexRulesStandAtTheirBounds) {
  struct {
    const char* name;
    double W, H;
    std::string body;
    bool loads;
  } cases[] = {
      {"a spawn a 160th of the drawing's height wide", 1280, 800,
       two_players(1280, 800) + box(630, 390, 5, 5, ""), true},
      {"a spawn a little narrower", 1280, 800, two_players(1280, 800) + box(630, 390, 4.99, 5, ""),
       false},
      {"a drawing 16 times as high as wide", 100, 1600,
       two_players(100, 1600) + box(45, 790, 20, 20, ""), true},
      {"a drawing a little higher", 100, 1601, two_players(100, 1601) + box(45, 790, 20, 20, ""),
       false},
      // Sliders of up to 16 x 2 cells: 62 of them and two players of 2 x 6 come to a pile
      // of 32 * (1 + ... + 62) + 12 * (63 + 64) = 64020 cells. A little wider, 17 x 2,
      // they pass the bound.
      {"62 sliders stacked under the bound", 1280, 800,
       two_players(1280, 800) + boxes(62, 300, 200, 580, 30, 0, kSlider) + box(630, 390, 20, 20, ""),
       true},
      {"62 sliders stacked over it", 1280, 800,
       two_players(1280, 800) + boxes(62, 300, 200, 620, 30, 0, kSlider) + box(630, 390, 20, 20, ""),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.W, c.H, kFast + kSpray + kMortal, c.body);
    EXPECT_EQ(!refused(), c.loads);
  }
}

double speed_of(cpBody* body) {
  return cpvlength(cp53BodyGetVel(body));
}

// Whatever flings a box, an edge turns it back no faster than it came, and it stays
// within the drawing; a bullet flung out of the arena is removed.
TEST_F(HeavyLevels, AnEdgeNeverSpeedsABoxUp) {
  load(1280, 800, kMortal + "p_immaterial_bullets=\"0\" p_bullet_period_start=\"100\"",
       two_players(1280, 800) + box(600, 100, 50, 50, kSlider) + box(630, 390, 20, 20, ""));
  spaceinfo* s = &spaces[0];
  const cpRect drawing = li->level_bounds;
  cpShape* slider = shapes_of(s, CT_SLIDER)[0];
  cpShape* player = s->players[0]->connectors[0].shapes[0];
  for (double speed : {1e3, 1e9, 1e15}) {
    for (cpShape* shape : {slider, player}) {
      SCOPED_TRACE(std::to_string(speed) + (shape == player ? " player" : " slider"));
      cpBody* body = cp53ShapeGetBody(shape);
      cp53BodySetVel(body, cpvmult(cpvnormalize(cpv(2, 1)), speed));
      block_info* b = make_block(s, li, wallsize, cpv(-speed, 0.5 * speed), 0, 0xFFFFFFFF);
      cpShape* bullet = b->connectors[0].shapes[0];
      double fastest = 0;
      for (int i = 0; i < 200; i++) {
        world_step(s);
        audio_reset();
        fastest = std::max(fastest, speed_of(body));
        cpBB bb = cp53ShapeGetBB(shape);
        ASSERT_TRUE(bb.l >= drawing.x - drawing.hw - 1e-9 && bb.r <= drawing.x + drawing.hw + 1e-9 &&
                    bb.b >= drawing.y - drawing.hh - 1e-9 && bb.t <= drawing.y + drawing.hh + 1e-9)
            << "step " << i;
      }
      EXPECT_LE(fastest, speed);
      std::vector<cpShape*> left = shapes_of(s, CT_BULLET);
      EXPECT_TRUE(std::find(left.begin(), left.end(), bullet) == left.end()) << "still there";
      EXPECT_EQ(s->bullets, 0);
      cp53BodySetVel(body, cpvzero);
    }
  }
}

// A box as tall (or as wide) as the drawing has no room: every step meets an edge. With
// its key held for two minutes of play it never moves faster than the player steers.
TEST_F(HeavyLevels, ABoxWithNoRoomStaysAsSlowAsItsTarget) {
  const double steer = 1.5;  // world units a second, as the controller steers
  struct {
    const char* name;
    std::string player0;
  } cases[] = {
      {"as tall as the drawing", box(100, 0, 30, 800, kPlayer0)},
      {"as wide as the drawing", box(0, 400, 1280, 30, kPlayer0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(1280, 800, kMortal + "p_bullet_period_start=\"100\"",
         c.player0 + box(1150, 340, 30, 120, kPlayer1) + box(630, 390, 20, 20, ""));
    ASSERT_FALSE(refused());
    spaceinfo* s = &spaces[0];
    cpBody* body = s->players[0]->connectors[0].body;
    double fastest = 0;
    for (int i = 0; i < 120 * ticks_per_second; i++) {
      s->players[0]->target = cpv(0, steer);  // as its controller sets it while a key is held
      world_step(s);
      audio_reset();
      fastest = std::max(fastest, speed_of(body));
    }
    EXPECT_LE(fastest, steer);
  }
}

}  // namespace
