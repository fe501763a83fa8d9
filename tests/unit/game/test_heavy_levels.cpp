// Levels drawn to be heavy, as a level author could draw them: each is refused, or plays
// its match at a bounded cost per step, with no body ever out of the arena's reach.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>

#include "game/match.h"
#include "world_support.h"

namespace {

double now_ms() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

std::string box(double x, double y, double w, double h, const char* attrs) {
  char buf[200];
  snprintf(buf, sizeof buf, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" %s/>\n", x, y, w,
           h, attrs);
  return buf;
}

// Both players, narrow and near their walls, on a drawing of W x H.
std::string two_players(double W, double H) {
  return box(W * 0.05, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"0\"") +
         box(W * 0.93, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"1\"");
}

std::string many(int n, const std::string& one) {
  std::string out;
  for (int i = 0; i < n; i++) out += one;
  return out;
}

// Every parameter a case relies on, since a level keeps what the one before it set.
const std::string kFast =
    "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" p_match_length=\"40\" "
    "p_immaterial_bullets=\"0\" ";
const std::string kUp = "p_aim_period_swing=\"0\" p_aim_period_offset=\"0.5\" p_random_spray=\"0\" ";
const std::string kSpray =
    "p_aim_period_swing=\"0.125\" p_aim_period_offset=\"0.8125\" p_random_spray=\"1\" ";
const std::string kMortal = "p_immortal_bullets=\"0\" ", kImmortal = "p_immortal_bullets=\"1\" ";

const int kSeconds = 15;  // of play, for each level

class HeavyLevels : public game_test {
 protected:
  void load(double W, double H, const std::string& root, const std::string& body) {
    char size[64];
    snprintf(size, sizeof size, "width=\"%g\" height=\"%g\" ", W, H);
    write_file("level0.svg", svg(size + root, "<g>\n" + body + "</g>\n"));
    map_init();
  }
  bool refused() const { return li->name != "level0.svg"; }
};

// On the old rules these took 28 to 150 ms a step, growing with the match: boxes piled
// over the whole drawing, squares as large as the arena each made inside the ones
// before, and squares stacked in a column through the spawn.
TEST_F(HeavyLevels, EachIsRefusedOrPlaysAtABoundedCostPerStep) {
  const std::string spawn16 = box(790, 40, 20, 20, "");
  struct {
    const char* name;
    double W, H;
    std::string root, body;
    int most_bullets;  // -1: refused
  } cases[] = {
      {"62 sliders over the whole drawing", 1600, 100, kFast + kSpray + kMortal,
       two_players(1600, 100) + many(62, box(0, 0, 1600, 100, "kind=\"slider\"")) + spawn16, -1},
      {"boxes covering the drawing twice", 1600, 100, kFast + kSpray + kMortal,
       box(0, 0, 800, 50, "kind=\"player\" player=\"0\"") +
           box(800, 50, 800, 50, "kind=\"player\" player=\"1\"") +
           box(0, 0, 1600, 100, "kind=\"slider\"") + spawn16,
       1500},
      {"squares as large as the arena, immortal", 1600, 100, kFast + kSpray + kImmortal,
       two_players(1600, 100) + box(750, 0, 100, 100, ""), 20},
      {"squares as large as the arena, straight up", 1600, 100, kFast + kUp + kMortal,
       two_players(1600, 100) + box(750, 0, 100, 100, ""), 3},
      {"squares as tall as the arena, immortal", 1280, 800,
       kSpray + kImmortal +
           "p_bullet_period_start=\"0.02\" p_bullet_period_end=\"0.02\" p_match_length=\"40\"",
       two_players(1280, 800) + box(240, 0, 800, 800, ""), 3},
      {"a column through the spawn, immortal", 1280, 800, kFast + kUp + kImmortal,
       two_players(1280, 800) + box(630, 390, 20, 20, ""), 60},
      {"a column through the spawn, mortal", 1280, 800, kFast + kUp + kMortal,
       two_players(1280, 800) + box(630, 390, 20, 20, ""), 60},
      {"players as large as the drawing", 1600, 100, kFast + kSpray + kImmortal,
       box(0, 0, 1600, 100, "kind=\"player\" player=\"0\"") +
           box(0, 0, 1600, 100, "kind=\"player\" player=\"1\"") + spawn16,
       1500},
      {"one player as large as the drawing", 1600, 100, kFast + kSpray + kImmortal,
       box(0, 0, 1600, 100, "kind=\"player\" player=\"0\"") +
           box(1500, 40, 10, 20, "kind=\"player\" player=\"1\"") + spawn16,
       1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.W, c.H, c.root, c.body);
    if (c.most_bullets < 0) {
      EXPECT_TRUE(refused());
      continue;
    }
    ASSERT_FALSE(refused());
    srandom(1);
    game_halt = false;
    vell_automaton m;
    double spent = 0, deadline = now_ms() + 1000 * kSeconds;
    int steps = 0, most = 0;
    for (int t = 0; t < 81 + kSeconds * 80 && now_ms() < deadline; t++) {
      m.tick();
      double start = now_ms();
      world_step(&spaces[0]);
      spent += now_ms() - start;
      steps++;
      if (spaces[0].bullets > most) most = spaces[0].bullets;
      audio_reset();  // the hits queued, which no callback takes here
    }
    ASSERT_EQ(steps, 81 + kSeconds * 80) << "its play took longer than the game plays it";
    EXPECT_LE(most, c.most_bullets);
    // At most 3 ms on an idle machine; the old rules took 28 ms and more. The bound
    // leaves room for a loaded machine and for the sanitizers.
    EXPECT_LT(spent / steps, 10.0) << most << " bullets";
  }
}

// Whatever flings a body, no step leaves it far out: a bullet is removed, a player or a
// slider stays within the drawing, and none of them is ever where the physics index
// would lose count of its cells.
TEST_F(HeavyLevels, ABodyFlungFarOutStaysWithinReach) {
  load(1280, 800, kMortal + "p_immaterial_bullets=\"0\"",
       two_players(1280, 800) + box(600, 100, 50, 50, "kind=\"slider\"") + box(630, 390, 20, 20, ""));
  spaceinfo* s = &spaces[0];
  const cpRect drawing = li->level_bounds;
  for (double speed : {1e9, -1e9, 1e15}) {
    SCOPED_TRACE(speed);
    block_info* b = make_block(s, li, wallsize, cpv(speed, 0.5 * speed), 0, 0xFFFFFFFF);
    cpShape* bullet = b->connectors[0].shapes[0];
    std::vector<cpShape*> boxes = shapes_of(s, CT_SLIDER);
    boxes.push_back(s->players[0]->connectors[0].shapes[0]);
    for (cpShape* shape : boxes) cp53BodySetVel(cp53ShapeGetBody(shape), cpv(speed, -speed));
    world_substep(s);
    std::vector<cpShape*> left = shapes_of(s, CT_BULLET);
    EXPECT_TRUE(std::find(left.begin(), left.end(), bullet) == left.end()) << "still there";
    EXPECT_EQ(s->bullets, 0);
    for (cpShape* shape : boxes) {
      cpBody* body = cp53ShapeGetBody(shape);
      cpBB bb = cp53ShapeGetBB(shape);
      cpVect p = cp53BodyGetPos(body);
      double hw = (bb.r - bb.l) / 2, hh = (bb.t - bb.b) / 2;
      EXPECT_LE(fabs(p.x - drawing.x), drawing.hw - hw + 1e-9);
      EXPECT_LE(fabs(p.y - drawing.y), drawing.hh - hh + 1e-9);
      cpVect v = cp53BodyGetVel(body);
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
    for (int i = 0; i < 80; i++) world_step(s);  // and the world goes on
  }
}

}  // namespace
