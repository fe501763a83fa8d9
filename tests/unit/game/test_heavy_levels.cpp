// Levels drawn to be heavy, as a level author could draw them: each is refused, or plays
// its match with the physics index's work bounded in its own terms (the cells each
// moving shape covers and the shapes that share a cell), and no edge of the drawing
// ever speeds a box up.
#include <ctype.h>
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
const char* const kSep = "kind=\"sep\"";

// Every parameter a case relies on, since a level keeps what the one before it set.
const std::string kEveryStep =
    "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" p_match_length=\"40\" ";
const std::string kFast = kEveryStep + "p_immaterial_bullets=\"0\" ";
const std::string kUp = "p_aim_period_swing=\"0\" p_aim_period_offset=\"0.5\" p_random_spray=\"0\" ";
const std::string kSpray =
    "p_aim_period_swing=\"0.125\" p_aim_period_offset=\"0.8125\" p_random_spray=\"1\" ";
const std::string kMortal = "p_immortal_bullets=\"0\" ", kImmortal = "p_immortal_bullets=\"1\" ";
// Shots straight across, and bullets that pass through each other.
const std::string kLevel =
    "p_aim_period_swing=\"0\" p_aim_period_offset=\"0\" p_random_spray=\"0\" ";
const std::string kImmaterial = kEveryStep + "p_immaterial_bullets=\"1\" ";
// Two players as tall as the drawing, 30 pixels apart, with a separator beyond each so
// that nothing pushes them apart, and a small spawn between them: every square bounces
// between the two for ever, all of them on the same one or two cells.
const std::string kHeldSquares =
    box(615, 0, 10, 800, kPlayer0) + box(655, 0, 10, 800, kPlayer1) +
    box(595, 0, 20, 800, kSep) + box(665, 0, 20, 800, kSep) + box(637.5, 397.5, 5, 5, "");

const int kSeconds = 15;  // of play, for each level

// No square is made on a cell that holds world_max_cell_bullets; those made on one may
// spread over the cell beside it, and back.
const int kSquaresOnACell = 2 * world_max_cell_bullets;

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

// On the rules before these, each of these levels played far below the frame rate, or was
// refused though it is cheap: the physics index took tens of thousands of entries at every
// step, or hundreds of squares on one cell.
struct heavy_case {
  const char* name;
  double W, H;
  std::string root, body;
  bool refused;
  // Squares come to rest on the spawn, and the pile rule alone holds the shots back that
  // would pack them tighter: no shot is skipped for contacts or a crowded cell, and no
  // square is flung beyond the walls.
  bool piles_on_the_spawn = false;
};

std::vector<heavy_case> heavy_cases() {
  const double W = 12800, H = 800;
  const std::string spawn20 = box(6390, 100, 20, 20, "");
  std::string thin_spread;
  for (int i = 0; i < 62; i++) thin_spread += box(0, 6 + i * 12.7, W, 0.001, kSlider);
  return {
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
       two_players(W, H) + box(6400, 400, 0.001953125, 0.001953125, ""), false},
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
       two_players(1280, 800) + box(630, 390, 20, 20, ""), false, true},
      {"62 sliders stacked on one spot", 1280, 800, kFast + kSpray + kMortal,
       two_players(1280, 800) + boxes(62, 300, 300, 40, 40, 0, kSlider) + box(630, 390, 20, 20, ""),
       false},
      {"62 sliders jammed in a narrow drawing", 50, 800, kFast + kSpray + kImmortal,
       box(5, 300, 10, 40, kPlayer0) + box(35, 300, 10, 40, kPlayer1) +
           boxes(62, 0, 200, 50, 399, 0, kSlider) + box(22.5, 397.5, 5, 5, ""),
       true},
      {"4 sliders jammed in a narrow drawing", 50, 800, kFast + kSpray + kImmortal,
       box(5, 300, 10, 40, kPlayer0) + box(35, 300, 10, 40, kPlayer1) +
           boxes(4, 0, 200, 50, 390, 0, kSlider) + box(22.5, 397.5, 5, 5, ""),
       false},
      {"62 separators stacked over the drawing", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(62, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       true},
      {"16 separators stacked over the drawing", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(16, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       false},
      {"52 thin separators drawn apart", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(52, 200, 7, 880, 2, 15.2, kSep) + box(630, 390, 20, 20, ""),
       false},
      {"48 thin rails across the drawing", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(48, 0, 8, 1280, 4, 16.5, kSlider) + box(630, 390, 20, 20, ""),
       false},
      {"40 thin sliders on one line", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(40, 0, 400, 1280, 0.001, 0, kSlider) +
           box(630, 100, 20, 20, ""),
       false},
      {"immaterial squares held between two players", 1280, 800, kLevel + kImmaterial + kImmortal,
       kHeldSquares, false},
      {"immaterial mortal squares held between two players", 1280, 800,
       kLevel + kImmaterial + kMortal, kHeldSquares, false},
      {"immaterial squares held by a drawing's edges", 50, 800, kLevel + kImmaterial + kImmortal,
       box(0, 0, 10, 800, kPlayer0) + box(40, 0, 10, 800, kPlayer1) + box(22.5, 397.5, 5, 5, ""),
       false},
      {"a spawn of 4 pixels on a drawing 800 high", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + box(638, 398, 4, 4, ""), false},
      {"a spawn of 6 pixels on a drawing 1080 high", 1920, 1080, kFast + kSpray + kImmortal,
       two_players(1920, 1080) + box(957, 537, 6, 6, ""), false},
      {"the smallest squares the rules allow", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + box(640, 400, 800 * level_min_spawn, 800 * level_min_spawn, ""),
       false},
      {"the smallest squares, immortal, on the widest drawing", W, H, kFast + kSpray + kImmortal,
       two_players(W, H) + box(6397.5, 397.5, 5, 5, ""), false},
  };
}

class EachHeavyLevel : public HeavyLevels, public ::testing::WithParamInterface<int> {};

TEST_P(EachHeavyLevel, IsRefusedOrKeepsThePhysicsIndexBounded) {
  const heavy_case c = heavy_cases()[GetParam()];
  SCOPED_TRACE(c.name);
  load(c.W, c.H, c.root, c.body);
  EXPECT_EQ(refused(), c.refused);
  if (refused()) return;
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
  if (c.piles_on_the_spawn) {
    EXPECT_GT(match_skips.pile, 0);
    EXPECT_EQ(match_skips.contacts + match_skips.crowd, 0);
    EXPECT_EQ(s->bound_catches, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EachHeavyLevel, ::testing::Range(0, (int)heavy_cases().size()),
                         [](const ::testing::TestParamInfo<int>& param) {
                           std::string name;
                           for (char ch : std::string(heavy_cases()[param.param].name))
                             name += isalnum((unsigned char)ch) ? ch : '_';
                           return name;
                         });

// Levels at the rules' bounds load; just past them they are refused.
TEST_F(HeavyLevels, TheIndexRulesStandAtTheirBounds) {
  struct {
    const char* name;
    double W, H;
    std::string body;
    bool loads;
  } cases[] = {
      {"a spawn a millionth of the drawing's height wide", 1280, 800,
       two_players(1280, 800) + box(630, 390, 0.0008, 0.0008, ""), true},
      {"a spawn a little narrower", 1280, 800,
       two_players(1280, 800) + box(630, 390, 0.00079, 0.00079, ""), false},
      {"a drawing 16 times as high as wide", 100, 1600,
       two_players(100, 1600) + box(45, 790, 20, 20, ""), true},
      {"a drawing a little higher", 100, 1601, two_players(100, 1601) + box(45, 790, 20, 20, ""),
       false},
      // 62 thin sliders drawn apart, 22 x 2 cells each, and two players of 2 x 6 come to a
      // pile of 44 * (1 + ... + 62) + 12 * (63 + 64) = 87456 cells. A little wider, 23 x 2,
      // they pass the bound.
      {"62 thin sliders whose pile is under the bound", 1280, 800,
       two_players(1280, 800) + boxes(62, 200, 6, 820, 0.001, 12.7, kSlider) +
           box(630, 390, 20, 20, ""),
       true},
      {"62 thin sliders whose pile is over it", 1280, 800,
       two_players(1280, 800) + boxes(62, 200, 6, 860, 0.001, 12.7, kSlider) +
           box(630, 390, 20, 20, ""),
       false},
      {"moving boxes covering the drawing a little less than twice", 1280, 800,
       two_players(1280, 800) + box(0, 0, 1280, 800, kSlider) + box(0, 0, 1280, 780, kSlider) +
           box(630, 390, 20, 20, ""),
       true},
      {"a little more", 1280, 800,
       two_players(1280, 800) + boxes(2, 0, 0, 1280, 800, 0, kSlider) + box(630, 390, 20, 20, ""),
       false},
      {"16 separators on one cell", 1280, 800,
       two_players(1280, 800) + boxes(16, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       true},
      {"17", 1280, 800,
       two_players(1280, 800) + boxes(17, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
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
