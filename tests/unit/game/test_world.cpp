#include <math.h>

#include "world_support.h"

namespace {

// An 800 x 600 arena (8/3 x 2 units) with player 0 at x 0.17..0.23, y 0.83..1.17 and
// player 1 mirrored, spawn half-width 0.05; the mortal side walls' inner faces are at
// x = -0.1 and 8/3 + 0.1.
class World : public game_test {
 protected:
  spaceinfo* s = nullptr;

  void build(const std::string& extra = "", const std::string& root = "") {
    write_file("level0.svg", arena(rect(385, 285, 30, 30, "") + extra, root));
    map_init();
    s = &spaces[0];
  }
  block_info* bullet(cpVect at, cpVect velocity, double half = 0.05) {
    return make_block(s, li, cpRect{at.x, at.y, half, half}, velocity, 0, 0xFFFFFFFF);
  }
  static cpBody* body(live_info* e) { return e->connectors[0].body; }
  size_t bullets() { return shapes_of(s, CT_BULLET).size(); }
  // Steps until done() holds; false when it never did within the limit.
  template <class F>
  bool substep_until(F done, int limit = 400) {
    for (int i = 0; i < limit; i++) {
      world_substep(s);
      if (done()) return true;
    }
    return false;
  }
};

TEST_F(World, BulletReachingTheLeftWallScoresForPlayerTwoAndIsGoneAfterThatStep) {
  build();
  block_info* b = bullet(cpv(0.2, 1.8), cpv(-3, 0));
  cpShape* shape = b->connectors[0].shapes[0];
  ASSERT_TRUE(substep_until([] { return score[1] > 0; }));
  EXPECT_EQ(score[1], 1);
  EXPECT_EQ(score[0], 0);
  EXPECT_EQ(take_hits(), std::vector<int>{400});
  EXPECT_EQ(bullets(), 0u);  // already before the next substep
  EXPECT_EQ(s->bullets, 0);
  EXPECT_TRUE(blocks_to_kill.empty());
  for (int i = 0; i < 20; i++) world_substep(s);
  EXPECT_EQ(score[1], 1);
  EXPECT_TRUE(take_hits().empty());
  (void)shape;
}

TEST_F(World, RightWallScoresForPlayerOne) {
  build();
  bullet(cpv(2.5, 1.8), cpv(3, 0));
  ASSERT_TRUE(substep_until([] { return score[0] > 0; }));
  EXPECT_EQ(score[1], 0);
  EXPECT_EQ(bullets(), 0u);
}

TEST_F(World, ImmortalBulletsBounceOffScoringWallsAndScoreAgain) {
  build("", "p_immortal_bullets=\"1\"");
  block_info* b = bullet(cpv(0.2, 1.8), cpv(-3, 0));
  ASSERT_TRUE(substep_until([] { return score[1] > 0; }));
  std::vector<int> hits = take_hits();
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0], 400);
  EXPECT_EQ(bullets(), 1u);
  ASSERT_TRUE(substep_until([&] { return cp53BodyGetVel(body(b)).x > 0; }, 10));
  EXPECT_NEAR(cp53BodyGetVel(body(b)).x, 3, 1e-6);
  ASSERT_TRUE(substep_until([] { return score[0] > 0; }));
  EXPECT_EQ(take_hits()[0], 400);
  EXPECT_EQ(bullets(), 1u);
}

TEST_F(World, TopWallAndPlayerSoundAndBounce) {
  build();
  struct {
    cpVect at, velocity;
    int half_period;
  } cases[] = {
      {{1.3, 1.8}, {0, 3}, 200},   // top wall
      {{1.3, 0.2}, {0, -3}, 200},  // bottom wall
      {{1.0, 1.0}, {-3, 0}, 100},  // player 0's front
  };
  for (auto& c : cases) {
    block_info* b = bullet(c.at, c.velocity);
    cpVect start = c.velocity;
    ASSERT_TRUE(substep_until([&] { return cpvdot(cp53BodyGetVel(body(b)), start) < 0; }, 200))
        << c.half_period;
    std::vector<int> hits = take_hits();
    ASSERT_FALSE(hits.empty());
    for (int h : hits) EXPECT_EQ(h, c.half_period);
    EXPECT_EQ(score[0] + score[1], 0);
    // Gone off again, far from what it hit.
    for (int i = 0; i < 30; i++) world_substep(s);
    take_hits();
    free_worlds();
    build();
  }
}

TEST_F(World, ImmaterialBulletsCrossWallsAndEachOtherButNotPlayers) {
  build("", "p_immaterial_bullets=\"1\"");
  block_info* out = bullet(cpv(0.2, 1.8), cpv(-3, 0));
  block_info* a = bullet(cpv(1.0, 1.5), cpv(3, 0));
  block_info* c = bullet(cpv(1.6, 1.5), cpv(-3, 0));
  block_info* at_player = bullet(cpv(1.0, 1.0), cpv(-3, 0));
  EXPECT_EQ(cp53ShapeGetGroup(out->connectors[0].shapes[0]), 1u);
  for (int i = 0; i < 60; i++) world_substep(s);
  EXPECT_LT(cp53BodyGetPos(body(out)).x, -0.4);  // through the left wall
  EXPECT_GT(cp53BodyGetPos(body(a)).x, cp53BodyGetPos(body(c)).x);  // through each other
  EXPECT_GT(cp53BodyGetVel(body(at_player)).x, 0);                  // off the player
  EXPECT_EQ(score[0] + score[1], 0);
  std::vector<int> hits = take_hits();
  ASSERT_FALSE(hits.empty());
  for (int h : hits) EXPECT_EQ(h, 100);
}

// An immaterial bullet crosses the wall and would fly on for ever: once it is a bullet's
// side beyond the wall's outer face it is removed. Bullets in the arena stay.
TEST_F(World, BulletsBeyondTheWallsAreRemoved) {
  build("", "p_immaterial_bullets=\"1\"");
  block_info* out = bullet(cpv(0.2, 1.8), cpv(-3, 0));
  bullet(cpv(1.3, 1.8), cpv(0, 0));
  ASSERT_EQ(s->bullets, 2);
  const double outer = cp53ShapeGetBB(scoreBlocks[0]).l;
  double last_x = 0;
  int steps = 0;
  for (; steps < 200 && bullets() == 2; steps++) {
    last_x = cp53BodyGetPos(body(out)).x;
    world_step(s);
  }
  EXPECT_EQ(bullets(), 1u);
  EXPECT_EQ(s->bullets, 1);
  EXPECT_EQ(s->bound_catches, 1);
  EXPECT_LT(last_x, outer - 0.05) << "wholly beyond the wall";
  EXPECT_GT(last_x, outer - 0.2) << "removed soon after";
}

// Squares heaped on one spot, every one touching every other, and a loose group of three
// apart: after the step that solved more pairs than the world allows, the fewest bullets
// in the most contacts are gone, as a scoring wall takes them but scoring nothing, and the
// loose group stays. A heap under the bound keeps every square.
TEST_F(World, AJamLosesTheFewestBulletsInTheMostContacts) {
  for (int heap : {50, 60}) {
    SCOPED_TRACE(heap);
    build();
    for (int i = 0; i < heap; i++) bullet(cpv(1.33 + i * 1e-4, 1.0 + i * 1e-4), cpvzero, 0.02);
    std::vector<block_info*> loose;
    for (int i = 0; i < 3; i++) loose.push_back(bullet(cpv(0.8 + i * 0.01, 0.4), cpvzero, 0.02));
    const long loose_pairs = 3;
    long left = heap, removed = 0;
    while (left * (left - 1) / 2 + loose_pairs > world_max_jam_pairs) left--, removed++;
    world_substep(s);
    EXPECT_EQ(s->jam_removals, removed);
    EXPECT_EQ(s->bullets, left + 3);
    EXPECT_EQ(bullets(), (size_t)(left + 3));
    EXPECT_EQ(cp53SpaceContactCount(s->space), left * (left - 1) / 2 + loose_pairs);
    std::vector<cpShape*> live = shapes_of(s, CT_BULLET);
    for (block_info* b : loose)
      EXPECT_NE(std::find(live.begin(), live.end(), b->connectors[0].shapes[0]), live.end());
    EXPECT_EQ(score[0] + score[1], 0);
    EXPECT_TRUE(blocks_to_kill.empty());
    for (int i = 0; i < 20; i++) world_substep(s);
    EXPECT_EQ(s->jam_removals, removed) << "what is left stays";
  }
}

TEST_F(World, BulletsPassSeparatorsAndPlayersDoNot) {
  // One separator over the field (y 1.6..1.67), one just above player 0 (y 1.43..1.5).
  build(rect(300, 100, 200, 20, "kind=\"sep\"") + rect(40, 150, 80, 20, "kind=\"sep\""));
  block_info* b = bullet(cpv(1.3, 1.0), cpv(0, 3));
  for (int i = 0; i < 60; i++) world_substep(s);
  EXPECT_GT(cp53BodyGetPos(body(b)).y, 1.7);
  EXPECT_NEAR(cp53BodyGetVel(body(b)).y, 3, 1e-9);
  EXPECT_TRUE(take_hits().empty());

  player_info* p = s->players[0];
  p->target = cpv(0, 1.5);
  for (int i = 0; i < 80; i++) world_step(s);
  cpBB box = cp53ShapeGetBB(p->connectors[0].shapes[0]);
  EXPECT_LT(box.t, 1.5 - 0.06);
  EXPECT_GT(box.t, 1.3);  // it did move up to the separator
}

TEST_F(World, ABulletTouchingBothScoringWallsScoresOnce) {
  // An arena 0.4 units wide whose players sit in the top corners; the bullet is wider.
  write_file("level0.svg",
             svg("width=\"120\" height=\"600\"",
                 "<g>" + rect(5, 0, 10, 20, "kind=\"player\" player=\"0\"") +
                     rect(105, 0, 10, 20, "kind=\"player\" player=\"1\"") +
                     rect(58, 298, 4, 4, "") + "</g>"));
  map_init();
  s = &spaces[0];
  bullet(cpv(0.2, 1.0), cpv(0, 0), 0.25);
  world_substep(s);
  EXPECT_EQ(score[0] + score[1], 1);
  EXPECT_EQ(take_hits(), std::vector<int>{400});
  EXPECT_EQ(bullets(), 0u);
}

TEST_F(World, PlayerForceTracksTheTargetThroughAllThreeSteps) {
  build();
  player_info* p = s->players[0];
  cpBody* b = body(p);
  p->target = cpv(1.5, 0);
  p->be_alive_pre(s);
  EXPECT_DOUBLE_EQ(cp53BodyGetForce(b).x, 240);
  EXPECT_EQ(cp53BodyGetForce(b).y, 0);
  for (int i = 0; i < 3; i++) world_substep(s);
  // 40 % of the error goes in one game step: 160 x 0.2 x 3 / 240.
  EXPECT_NEAR(cp53BodyGetVel(b).x, 0.6, 1e-6);
  world_step(s);
  EXPECT_NEAR(cp53BodyGetVel(b).x, 0.6 + 0.4 * 0.9, 1e-6);

  struct {
    double drift;
    double after;
  } cases[] = {{0, 0.6}, {1, 1.0}};
  for (auto& c : cases) {
    li->drift = c.drift;
    p->target = cpvzero;
    cp53BodySetVel(b, cpv(0, 1));
    world_step(s);
    EXPECT_NEAR(cp53BodyGetVel(b).y, c.after, 1e-6) << c.drift;
  }
}

TEST_F(World, SwitchesNoteTouchesAndButtonsLetPlayersThrough) {
  build(rect(40, 150, 80, 20, "kind=\"sep\""));  // just above player 0
  mostrecent_button = -2;
  EXPECT_FALSE(switch_info::button_down());
  // A button just below player 0 and an exit just below player 1.
  make_button(s, li, cpRect{0.2, 0.75, 0.1, 0.02}, 0xFFFFFFFF);
  make_exit(s, li, cpRect{2.467, 0.75, 0.1, 0.02}, 0);
  cp53SpaceAddCollisionHandler(s->space, CT_SEPARATOR, CT_PLAYER, nullptr, firstArgIsSwitch,
                               nullptr, nullptr, s);
  cp53SpaceAddCollisionHandler(s->space, CT_BUTTON, CT_PLAYER, nullptr, firstArgIsSwitch,
                               nullptr, nullptr, s);
  cp53SpaceAddCollisionHandler(s->space, CT_EXIT, CT_PLAYER, nullptr, triggerEnding, nullptr,
                               nullptr, s);
  switch_info* sep = (switch_info*)cp53BodyGetUserData(
      cp53ShapeGetBody(shapes_of(s, CT_SEPARATOR)[0]));
  switch_info* button = (switch_info*)cp53BodyGetUserData(
      cp53ShapeGetBody(shapes_of(s, CT_BUTTON)[0]));
  ASSERT_FALSE(sep->solid == button->solid);

  player_info* p = s->players[0];
  p->target = cpv(0, -1.5);
  s->players[1]->target = cpv(0, -1.5);
  int touched = -1;
  for (ticks = 1; ticks < 80; ticks++) {
    world_step(s);
    if (button->last_touch == ticks && touched < 0) touched = ticks;
  }
  ASSERT_GT(touched, 0);
  EXPECT_LT(cp53ShapeGetBB(p->connectors[0].shapes[0]).t, 0.7);  // passed the button
  EXPECT_TRUE(want_ending);
  EXPECT_EQ(sep->last_touch, -2);

  // Up into the separator: stopped there, touch noted. The box bounces off it, as every
  // contact here is elastic, so it touches on every other tick.
  p->target = cpv(0, 1.5);
  for (int i = 0; i < 120; i++, ticks++) world_step(s);
  EXPECT_GE(sep->last_touch, ticks - 2);
  EXPECT_LT(cp53ShapeGetBB(p->connectors[0].shapes[0]).t, 1.44);
  EXPECT_GE(mostrecent_button, touched);
  mostrecent_button = ticks;
  EXPECT_TRUE(switch_info::button_down());
  ticks += 2;
  EXPECT_FALSE(switch_info::button_down());
}

TEST_F(World, DragPicksTheNearestBulletAndPullsItToTheTarget) {
  build();
  block_info* far = bullet(cpv(1.0, 1.5), cpvzero);
  block_info* near = bullet(cpv(1.2, 1.5), cpvzero);
  draggingMe = nullptr;
  lastClick = cpv(1.15, 1.52);
  mouseDownOnShape(s->players[0]->connectors[0].shapes[0], (void*)(uintptr_t)CT_BULLET);
  EXPECT_EQ(draggingMe, nullptr);  // not a bullet
  mouseDownOnShape(near->connectors[0].shapes[0], (void*)(uintptr_t)CT_BULLET);
  mouseDownOnShape(far->connectors[0].shapes[0], (void*)(uintptr_t)CT_BULLET);
  EXPECT_EQ(draggingMe, near->connectors[0].shapes[0]);
  EXPECT_NEAR(draggingMeInto.x, -0.05, 1e-12);
  EXPECT_NEAR(draggingMeInto.y, 0.02, 1e-12);

  cpBody* b = body(near);
  cp53BodySetVelocityFunc(b, blockVelocityFunc);
  near->drag_target = cpv(1.5, 1.5);
  near->drag_tick = ticks;
  world_substep(s);
  EXPECT_NEAR(cp53BodyGetVel(b).x, 0.3 * 80, 1e-9);
  ticks++;  // the target is a tick old: the bullet stops
  world_substep(s);
  EXPECT_EQ(cp53BodyGetVel(b).x, 0);
  EXPECT_EQ(cp53BodyGetVel(b).y, 0);
}

TEST_F(World, BulletIsASquareOfTheSpawnWidth) {
  build();
  block_info* b = make_block(s, li, cpRect{1, 1, 0.05, 0.5}, cpv(1, 2), 7, 0xFF00FF00);
  cpBB box = cp53ShapeGetBB(b->connectors[0].shapes[0]);
  EXPECT_NEAR(box.t - box.b, 0.1, 1e-12);
  EXPECT_NEAR(box.r - box.l, 0.1, 1e-12);
  EXPECT_EQ(b->tag, 7u);
  EXPECT_EQ(b->drag_tick, -2);
  EXPECT_EQ(cp53BodyGetVel(body(b)).y, 2);
  EXPECT_DOUBLE_EQ(cp53BodyGetMass(body(b)), 0.1);
  EXPECT_EQ(cp53ShapeGetLayers(b->connectors[0].shapes[0]), 15u);
  for (live_info* e : s->lives) EXPECT_NE(e, b);  // bullets take no part in the hooks
}

// Many bullets scored and many levels built: under the address sanitizer this shows
// that removed bullets and replaced worlds are freed, and nothing freed is touched.
TEST_F(World, ManyBulletsAndLevelsLeaveNothingBehind) {
  int shot = 0;
  for (int level = 0; level < 12; level++) {
    build();
    for (int i = 0; i < 40; i++, shot++)
      bullet(cpv(1.33 + (i % 2 ? 0.5 : -0.5), 0.2 + i * 0.04), cpv(i % 2 ? 4 : -4, 0.5), 0.02);
    for (int step = 0; step < 60; step++) world_step(s);
    if (level % 3 == 0) continue;  // these leave bullets in flight for map_init to free
    for (int step = 0; step < 400 && bullets(); step++) world_step(s);
    EXPECT_EQ(bullets(), 0u);
    take_hits();
  }
  EXPECT_GT(score[0], 0);
  EXPECT_GT(score[1], 0);
  EXPECT_LE(score[0] + score[1], shot);
}

}  // namespace
