/*
 * Turns the events of one input device into a movement target for the steered player, and works
 * out the camera that follows that player's body. Events only update stored key, button and axis
 * state; tick later turns that state into a target, so several events between two ticks give one
 * decision. The camera is moved by update_camera using the current level's settings, and
 * apply_camera loads the result into the matrix.
 */
#include "game/player_handler.h"

#include <math.h>

#include "game/level.h"
#include "game/program.h"
#include "game/world.h"
#include "render/matrix.h"
#include "shell/shell.h"

// Each constructor adds its handler here, and end_all empties the list.
std::vector<player_handler*> player_handler::all_players;

// The axis slot of each binding that has one: the horizontal and vertical axes of the
// movement group, then of the fire group.
static const int axis_binding[4] = {BIND_MOVE_LEFT, BIND_MOVE_UP, BIND_FIRE_LEFT, BIND_FIRE_UP};

player_handler::player_handler(player_info* p, int space_, int joystick, int player_)
    : control_handler(joystick),
      space(space_),
      player(player_),
      steered(p),
      viewed(p),
      facing(cpv(1, 0)),
      wrapx(0),
      wrapy(0),
      zoom(1.0),
      camera(cpvzero) {
  for (int k = 0; k < 4; k++) {
    axes[k] = 0.0;
    // No tick has written the axis yet, so while ticks is not negative the first event is taken
    // whatever its sign.
    axis_ticks[k] = -1;
  }
  for (int i = 0; i < BIND_COUNT; i++) current[i] = sampled[i] = false;
  all_players.push_back(this);
}

void player_handler::end_all() {
  // Every handler is told to die before the list is cleared, since afterwards it can no longer be
  // reached from here.
  for (player_handler* h : all_players) h->die();
  all_players.clear();
}

void player_handler::input(SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (controls.device != DEVICE_KEYBOARD) return;
      int key = e.key.keysym.sym;
      if (key == 0) return;  // an unknown key is not the blank binding
      bool down = e.type == SDL_KEYDOWN;
      for (int i = 0; i < BIND_COUNT; i++)
        if (controls.bindings[i].key == key) {
          current[i] = down;
          // A press is latched so that one released again before the next tick still steers for
          // that tick.
          if (down) sampled[i] = true;
        }
      return;
    }
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP: {
      if (e.jbutton.which != controls.device) return;
      bool down = e.type == SDL_JOYBUTTONDOWN;
      for (int i = 0; i < BIND_COUNT; i++)
        if (controls.bindings[i].button == e.jbutton.button) {
          current[i] = down;
          if (down) sampled[i] = true;
        }
      return;
    }
    case SDL_JOYAXISMOTION: {
      if (e.jaxis.which != controls.device) return;
      // The signed 16-bit value maps to a range from -1 to just under 1.
      double v = e.jaxis.value / 32768.0;
      // Within one tick the slot keeps the largest value it was sent.
      for (int k = 0; k < 4; k++)
        if (controls.bindings[axis_binding[k]].axis == e.jaxis.axis &&
            (axis_ticks[k] != ticks || v > axes[k])) {
          axes[k] = v;
          axis_ticks[k] = ticks;
        }
      return;
    }
    case SDL_JOYHATMOTION: {
      if (e.jhat.which != controls.device) return;
      for (int g = 0; g < 2; g++) {
        if (controls.bindings[4 * g].hat != e.jhat.hat) continue;
        // The bindings of a group must stay in the order left, up, right, down: group 0 fills
        // slots 0 to 3 and group 1 slots 4 to 7.
        current[4 * g] = (e.jhat.value & SDL_HAT_LEFT) != 0;
        current[4 * g + 1] = (e.jhat.value & SDL_HAT_UP) != 0;
        current[4 * g + 2] = (e.jhat.value & SDL_HAT_RIGHT) != 0;
        current[4 * g + 3] = (e.jhat.value & SDL_HAT_DOWN) != 0;
        for (int i = 0; i < BIND_COUNT; i++) sampled[i] = current[i];
      }
      return;
    }
    default:
      return;
  }
}

void player_handler::tick() {
  // While halted, the target and the latched presses are left as they are, so a key pressed during
  // a halt can still steer on the first tick after it.
  if (game_halt || dying) return;
  if (steered) {
    if (controls.bindings[BIND_MOVE_LEFT].axis >= 0) {
      // A joystick's vertical axis grows downwards and the world's y upwards, hence the sign
      // change.
      cpVect v = cpv(axes[0], -axes[1]);
      // Deflections up to 0.1 count as rest: the target becomes zero but facing keeps its last
      // direction.
      if (cpvlength(v) > 0.1) {
        facing = v;
        steered->target = cpvmult(v, 1.5);
      } else {
        steered->target = cpvzero;
      }
    } else {
      // Move left and right steer up, Move up and down steer down; up wins.
      int k = -1;
      if (sampled[BIND_MOVE_LEFT] || sampled[BIND_MOVE_RIGHT])
        k = 0;
      else if (sampled[BIND_MOVE_UP] || sampled[BIND_MOVE_DOWN])
        k = 4;
      if (k >= 0) {
        // k = 0 gives an angle of pi/2, straight up; k = 4 gives pi/2 - pi = -pi/2, straight down.
        facing = cpvforangle(M_PI / 2 - k * M_PI / 4);
        steered->target = cpvmult(facing, 1.5);
      } else {
        steered->target = cpvzero;
      }
    }
  }
  // Inputs still held carry over to the next tick, while latched presses already released are
  // dropped.
  for (int i = 0; i < BIND_COUNT; i++) sampled[i] = current[i];
}

void player_handler::update_camera() {
  // The index is checked before spaces is read, and a player without a body in that space leaves
  // the camera where it was.
  if (!steered || space < 0 || space >= (int)spaces.size()) return;
  cpBody* body = steered->body_in(&spaces[space]);
  if (!body) return;
  const cpRect B = li->level_bounds;
  const cpVect p = cp53BodyGetPos(body);

  if (li->follow_axes) {
    cpRect F = li->follow_rect.inset(1 / zoom).translate(camera);
    double dx = 0, dy = 0;
    // The camera moves just far enough to bring the player back to the edge of the follow
    // rectangle, and not at all while inside it. With F.x = 0, F.hw = 2 and p.x = 3, dx is 1; with
    // p.x = -3 it is -1.
    if (li->follow_axes & 1) dx = fmax(0, p.x - (F.x + F.hw)) - fmax(0, (F.x - F.hw) - p.x);
    if (li->follow_axes & 2) dy = fmax(0, p.y - (F.y + F.hh)) - fmax(0, (F.y - F.hh) - p.y);
    camera = cpvadd(camera, cpv(dx, dy));
  }
  if (li->clamp_axes) {
    // This runs after following, so the level's edges take precedence over keeping the player in
    // the follow rectangle. A view 0.5 past the left edge alone gives dx = 0.5, one past the right
    // edge alone a negative dx.
    cpRect V = li->view_rect.inset(1 / zoom).translate(camera);
    double dx = 0, dy = 0;
    if (li->clamp_axes & 1)
      dx = fmax(0, (B.x - B.hw) - (V.x - V.hw)) - fmax(0, (V.x + V.hw) - (B.x + B.hw));
    if (li->clamp_axes & 2)
      dy = fmax(0, (B.y - B.hh) - (V.y - V.hh)) - fmax(0, (V.y + V.hh) - (B.y + B.hh));
    camera = cpvadd(camera, cpv(dx, dy));
  }
  wrapx = wrapy = 0;
  if (li->edge_axes) {
    // The view is computed again because the steps above may have moved the camera. When it passes
    // both opposite edges, the later test wins and the value is -1.
    cpRect V = li->view_rect.inset(1 / zoom).translate(camera);
    if (li->edge_axes & 1) {
      if (V.x + V.hw > B.x + B.hw) wrapx = 1;
      if (B.x - B.hw > V.x - V.hw) wrapx = -1;
    }
    if (li->edge_axes & 2) {
      if (V.y + V.hh > B.y + B.hh) wrapy = 1;
      if (B.y - B.hh > V.y - V.hh) wrapy = -1;
    }
  }
}

void player_handler::apply_camera(bool flipY) {
  // The arena is the whole window, so the width term of the scale is 1 at zoom 1.
  const double arena_ratio = 1 / aspect;  // arena half-width over half-height
  // Any earlier matrix is discarded, so transforms meant to combine with the camera must come
  // after this call.
  tqLoadIdentity();
  tqScalef((float)(zoom / (arena_ratio * aspect)), (float)zoom, 1);
  // With flipY the camera's y is added, which suits coordinates whose y is negated: -p + c equals
  // -(p - c).
  tqTranslatef((float)-camera.x, (float)(flipY ? camera.y : -camera.y), 0);
}

void player_handler::setv(cpVect v) {
  // The value lasts only until the next tick that is not halted, which sets the target from the
  // stored input.
  if (steered) steered->target = v;
}
