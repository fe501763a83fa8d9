#include <math.h>

#include "render/glstate.h"
#include "render/matrix.h"
#include "world_support.h"
#include "common/sdl_events.h"

namespace {

const cpVect up = cpv(0, 1.5), down = cpv(0, -1.5);

// A controller steering an entity that has no body: steering only writes its target.
class Control : public game_test {
 protected:
  player_info entity;
  player_handler* h = nullptr;

  void SetUp() override {
    game_test::SetUp();
    h = new player_handler(&entity, 0, DEVICE_KEYBOARD, 0);
    set_default_bindings();
    h->controls = defaults[0];  // q, a, w, s move; joystick bindings below
    h->controls.device = DEVICE_KEYBOARD;
    h->push();  // the framework deletes it after the fixture ends it
  }
  void send(SDL_Event e) { h->input(e); }
  cpVect step() {
    h->tick();
    ticks++;
    return entity.target;
  }
  void use_joystick(int device) {
    h->controls.device = device;
    for (single_control& b : h->controls.bindings) b = single_control();
  }
};

#define EXPECT_V(v, ex, ey)        \
  do {                             \
    cpVect v_ = (v);               \
    EXPECT_NEAR(v_.x, (ex), 1e-12); \
    EXPECT_NEAR(v_.y, (ey), 1e-12); \
  } while (0)

TEST_F(Control, AKeyShorterThanATickSteersForOneTick) {
  send(key_event(true, SDLK_q));
  send(key_event(false, SDLK_q));
  EXPECT_V(step(), 0, 1.5);
  EXPECT_V(h->facing, 0, 1);
  EXPECT_V(step(), 0, 0);
  send(key_event(true, SDLK_s));  // Move down steers down
  EXPECT_V(step(), 0, -1.5);
  EXPECT_V(step(), 0, -1.5);  // still held
  send(key_event(false, SDLK_s));
  EXPECT_V(step(), 0, -1.5);  // held at the last tick, so latched for this one
  EXPECT_V(step(), 0, 0);
}

TEST_F(Control, MoveLeftAndUpTogetherSteerUpThenDownAfterTheLatch) {
  send(key_event(true, SDLK_q));
  send(key_event(true, SDLK_a));
  EXPECT_V(step(), up.x, up.y);
  send(key_event(false, SDLK_q));
  EXPECT_V(step(), up.x, up.y);  // latched until this tick
  EXPECT_V(step(), down.x, down.y);
}

TEST_F(Control, OneKeyDrivesEveryBindingItIsBoundTo) {
  send(key_event(true, SDLK_q));  // Move left and Snap
  EXPECT_TRUE(h->current[BIND_MOVE_LEFT]);
  EXPECT_TRUE(h->current[BIND_SNAP]);
  // The blank bindings (key 0) are not driven by a key the system cannot name.
  send(key_event(true, 0));
  EXPECT_FALSE(h->sampled[BIND_FIRE_UP]);
  EXPECT_FALSE(h->current[BIND_FIRE_DOWN]);
}

TEST_F(Control, DevicesOnlyHearTheirOwnEvents) {
  h->controls.bindings[BIND_MOVE_LEFT].button = 3;
  send(joy_button(true, 0, 3));  // a keyboard handler ignores joysticks
  EXPECT_FALSE(h->sampled[BIND_MOVE_LEFT]);

  use_joystick(1);
  h->controls.bindings[BIND_MOVE_LEFT].key = SDLK_q;
  h->controls.bindings[BIND_MOVE_UP].button = 3;
  send(key_event(true, SDLK_q));    // a joystick handler ignores keys
  send(joy_button(true, 0, 3));  // and other joysticks
  EXPECT_FALSE(h->sampled[BIND_MOVE_LEFT]);
  EXPECT_FALSE(h->sampled[BIND_MOVE_UP]);
  send(joy_button(true, 1, 3));
  send(joy_button(false, 1, 3));
  EXPECT_V(step(), 0, -1.5);
  EXPECT_V(step(), 0, 0);
}

TEST_F(Control, AxisKeepsTheLargestValueWithinATick) {
  use_joystick(0);
  h->controls.bindings[BIND_MOVE_LEFT].axis = 0;
  h->controls.bindings[BIND_MOVE_UP].axis = 1;
  h->controls.bindings[BIND_FIRE_LEFT].axis = 0;  // one axis feeds two slots
  send(joy_axis(0, 0, 16384));
  send(joy_axis(0, 0, -26214));
  EXPECT_EQ(h->axes[0], 0.5);
  EXPECT_EQ(h->axes[2], 0.5);
  EXPECT_V(step(), 0.75, 0);  // a stick steers in both axes
  send(joy_axis(0, 0, -26214));   // the next tick's first value replaces it
  EXPECT_NEAR(h->axes[0], -0.8, 1e-4);
  send(joy_axis(0, 1, 16384));  // down on the stick
  cpVect t = step();
  EXPECT_NEAR(t.x, -1.2, 1e-4);
  EXPECT_NEAR(t.y, -0.75, 1e-12);
  // Within the dead zone the target is zero and the facing stays.
  cpVect facing = h->facing;
  send(joy_axis(0, 0, 2000));
  send(joy_axis(0, 1, 2000));
  EXPECT_V(step(), 0, 0);
  EXPECT_EQ(h->facing.x, facing.x);
  send(joy_axis(1, 0, 30000));  // another joystick
  EXPECT_NEAR(h->axes[0], 2000 / 32768.0, 1e-12);
}

TEST_F(Control, HatsFeedTheirGroupAndSetEveryLatch) {
  use_joystick(0);
  h->controls.bindings[BIND_MOVE_LEFT].hat = 0;
  h->controls.bindings[BIND_FIRE_LEFT].hat = 1;
  struct {
    int value;
    cpVect target;
  } cases[] = {{SDL_HAT_UP, down},   {SDL_HAT_DOWN, down},        {SDL_HAT_LEFT, up},
               {SDL_HAT_RIGHT, up},  {SDL_HAT_LEFTUP, up},        {SDL_HAT_CENTERED, {0, 0}}};
  for (auto& c : cases) {
    send(joy_hat(0, 0, c.value));
    EXPECT_EQ(h->current[BIND_MOVE_UP], (c.value & SDL_HAT_UP) != 0) << c.value;
    EXPECT_EQ(h->current[BIND_MOVE_LEFT], (c.value & SDL_HAT_LEFT) != 0) << c.value;
    EXPECT_V(step(), c.target.x, c.target.y);
  }
  // The fire group's hat fills that group, and a centred hat drops a latch made briefly.
  send(joy_hat(0, 1, SDL_HAT_RIGHT));
  EXPECT_TRUE(h->current[BIND_FIRE_RIGHT]);
  EXPECT_FALSE(h->current[BIND_MOVE_RIGHT]);
  h->controls.bindings[BIND_MOVE_DOWN].button = 2;
  send(joy_button(true, 0, 2));
  send(joy_button(false, 0, 2));
  send(joy_hat(0, 0, SDL_HAT_CENTERED));
  EXPECT_FALSE(h->sampled[BIND_MOVE_DOWN]);
  EXPECT_TRUE(h->sampled[BIND_FIRE_RIGHT]);
}

TEST_F(Control, HaltKeepsTheTargetAndTheLatch) {
  send(key_event(true, SDLK_a));
  EXPECT_V(step(), 0, -1.5);
  game_halt = true;
  send(key_event(false, SDLK_a));
  send(key_event(true, SDLK_w));
  send(key_event(false, SDLK_w));
  EXPECT_V(step(), 0, -1.5);
  EXPECT_V(step(), 0, -1.5);
  game_halt = false;
  EXPECT_V(step(), 0, 1.5);  // the press made during the halt
  EXPECT_V(step(), 0, 0);
  h->die();
  send(key_event(true, SDLK_w));
  EXPECT_V(step(), 0, 0);  // a dying controller no longer steers
}

TEST_F(Control, WithoutItsEntityAControllerDoesNothing) {
  player_handler* lonely = new player_handler(nullptr, 0, DEVICE_KEYBOARD, 1);
  lonely->push();
  lonely->controls = defaults[1];
  SDL_Event e = key_event(true, SDLK_p);
  lonely->input(e);
  lonely->tick();
  lonely->update_camera();
  lonely->setv(cpv(1, 1));
  EXPECT_EQ(lonely->camera.x, 0);
}

// The camera of player 0 in a 1600 x 600 drawing (bounds x 0..5.33, y 0..2) with a
// view of 4/3 x 1 around it.
class Camera : public game_test {
 protected:
  player_handler* h = nullptr;
  cpBody* body = nullptr;

  void SetUp() override {
    game_test::SetUp();
    write_file("level0.svg", svg("width=\"1600\" height=\"600\"", players()));
    map_init();
    h = player_handler::all_players[0];
    body = spaces[0].players[0]->body_in(&spaces[0]);
    li->zoom = h->zoom = 1;
  }
  void at(double x, double y) { cp53BodySetPos(body, cpv(x, y)); }
};

TEST_F(Camera, FollowKeepsThePlayerInsideTheFollowRectangle) {
  li->follow_axes = 3;  // follow rectangle: 0.533 x 0.4 half-extents
  h->camera = cpv(2, 1);
  at(2.2, 1.1);
  h->update_camera();
  EXPECT_V(h->camera, 2, 1);  // inside: no move
  at(3, 0.2);
  h->update_camera();
  EXPECT_NEAR(h->camera.x, 3 - 0.4 * 4 / 3, 1e-12);
  EXPECT_NEAR(h->camera.y, 0.6, 1e-12);
  li->follow_axes = 2;  // y only
  at(0, 1.5);
  h->update_camera();
  EXPECT_NEAR(h->camera.x, 3 - 0.4 * 4 / 3, 1e-12);
  EXPECT_NEAR(h->camera.y, 1.1, 1e-12);
  h->zoom = 2;  // the rectangle halves
  at(0, 1.4);
  h->update_camera();
  EXPECT_NEAR(h->camera.y, 1.2, 1e-12);
}

TEST_F(Camera, ClampPushesTheViewBackInsideTheBounds) {
  li->clamp_axes = 3;
  h->camera = cpv(0.5, 2.5);
  h->update_camera();
  EXPECT_NEAR(h->camera.x, 4.0 / 3, 1e-6);
  EXPECT_NEAR(h->camera.y, 1, 1e-12);
  h->camera = cpv(5.2, 1);
  li->clamp_axes = 2;
  h->update_camera();
  EXPECT_EQ(h->camera.x, 5.2);
  li->clamp_axes = 1;
  h->update_camera();
  EXPECT_NEAR(h->camera.x, 16.0 / 3 - 4.0 / 3, 1e-6);
  // A view wider than the bounds: both terms apply.
  h->zoom = 0.25;
  h->camera = cpv(1, 1);
  h->update_camera();
  EXPECT_NEAR(h->camera.x, 1 + (16.0 / 3 / 2 - 1) * 2, 1e-5);
}

TEST_F(Camera, WrapFlagsTellWhichEdgeTheViewPasses) {
  struct {
    int axes;
    cpVect camera;
    double zoom;
    int wrapx, wrapy;
  } cases[] = {
      {1, {0.5, 1}, 1, -1, 0},   {1, {5.0, 1}, 1, 1, 0},  {1, {2.5, 1}, 1, 0, 0},
      {1, {2.5, 1}, 0.1, -1, 0},  // both edges: -1 wins
      {2, {0.5, 1.5}, 1, 0, 1},  {2, {2.5, 0.2}, 1, 0, -1}, {0, {0.5, 1.5}, 1, 0, 0},
      {3, {0.5, 1}, 1, -1, 0},
  };
  for (auto& c : cases) {
    li->edge_axes = c.axes;
    h->camera = c.camera;
    h->zoom = c.zoom;
    h->wrapx = h->wrapy = 7;
    h->update_camera();
    EXPECT_EQ(h->wrapx, c.wrapx) << c.camera.x << "," << c.camera.y;
    EXPECT_EQ(h->wrapy, c.wrapy) << c.camera.x << "," << c.camera.y;
  }
}

TEST_F(Camera, LevelsFromFilesLeaveTheCameraWhereItStarts) {
  cpVect start = h->camera;
  at(0.1, 0.1);
  h->update_camera();
  EXPECT_EQ(h->camera.x, start.x);
  EXPECT_EQ(h->camera.y, start.y);
}

TEST_F(Camera, ApplyCameraMapsTheWindowShapedLevelOntoTheWindow) {
  // The emulated matrix stacks need no GL context.
  bool was = gl2;
  gl2 = true;
  tqMatrixInit();
  h->camera = cpv(1 / aspect, 1);
  h->zoom = 1;
  struct {
    bool flip;
    cpVect world, expected;
  } cases[] = {{false, {0, 0}, {-1 / aspect, -1}},
               {false, {2 / aspect, 2}, {1 / aspect, 1}},
               {true, {0, 0}, {-1 / aspect, 1}}};
  for (auto& c : cases) {
    goOrtho();
    h->apply_camera(c.flip);
    float proj[16], mv[16];
    tqMatrixFetch(proj, mv, nullptr);
    // Model-view, then the projection's x scale back into UI units (x * aspect is NDC).
    double x = mv[0] * c.world.x + mv[4] * c.world.y + mv[12];
    double y = mv[1] * c.world.x + mv[5] * c.world.y + mv[13];
    EXPECT_NEAR(x, c.expected.x, 1e-6);
    EXPECT_NEAR(y, c.expected.y, 1e-6);
    double ndc_x = proj[0] * x + proj[12];
    EXPECT_NEAR(ndc_x, c.expected.x * aspect, 1e-6);
  }
  gl2 = was;
}

}  // namespace
