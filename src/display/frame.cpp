// One whole frame: the first controller's playfield with its wrap-around copies, the
// banner, every visible automaton and, while a menu is up, the widgets.
#include <stdlib.h>

#include <GL/gl.h>

#include "automata/automaton.h"
#include "display/display.h"
#include "display/frame.h"
#include "display/render_to_texture.h"
#include "game/banner.h"
#include "game/level.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "render/glstate.h"
#include "render/immediate.h"
#include "render/matrix.h"
#include "render/pile.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "text/font.h"
#include "ui/drawbutton.h"
#include "ui/menu.h"

// Body coordinates plus the body's position: the boxes never turn. A box too small for
// the physics keeps fewer corners; it is left out, since every quad after it in the pile
// would take the wrong corners.
static void push_shape(cpShape* shape, uint32_t colour) {
  cpVect at = cp53BodyGetPos(cp53ShapeGetBody(shape));
  if (cp53PolyShapeGetNumVerts(shape) != 4) return;
  for (int i = 0; i < 4; i++)
    scratch[0].quads.push(cpvadd(cp53PolyShapeGetVert(shape, i), at), true, colour, nullptr);
}

// The body's user data must be null or a live_info pointer, since the cast from void* checks
// nothing. The result is null when the entity is not a switch, so callers test it.
static switch_info* switch_of(cpShape* shape) {
  live_info* entity = static_cast<live_info*>(cp53BodyGetUserData(cp53ShapeGetBody(shape)));
  return dynamic_cast<switch_info*>(entity);
}

void display_static(void* s, void*) {
  cpShape* shape = (cpShape*)s;
  switch (cp53ShapeGetCollisionType(shape)) {
    case CT_BUTTON: {
      switch_info* sw = switch_of(shape);
      // The highlight lasts only while last_touch equals the current tick.
      push_shape(shape, sw && sw->last_touch == ticks ? button2_color : shadow_color);
      break;
    }
    case CT_EXIT: {
      // A new pick on each draw makes the exit flicker. drag_color starts out equal to the
      // literal, so yellow takes two of the four places.
      const uint32_t flicker[4] = {drag_color, shadow_color, player_color, 0xFF00FFFF};
      push_shape(shape, flicker[rand() % 4]);
      break;
    }
    case CT_SEPARATOR: {
      switch_info* sw = switch_of(shape);
      if (sw && sw->last_touch == ticks) push_shape(shape, shadow_color);
      break;
    }
    default:
      break;  // walls are never drawn
  }
}

void display_active(void* s, void*) {
  cpShape* shape = (cpShape*)s;
  switch (cp53ShapeGetCollisionType(shape)) {
    case CT_BULLET: push_shape(shape, drag_color); break;
    case CT_SLIDER: push_shape(shape, slider_color); break;
    case CT_PLAYER: push_shape(shape, player_color); break;
    // Unlike display_static, which skips the types it does not name, this one draws them in the
    // wall colour.
    default: push_shape(shape, wall_color); break;
  }
}

static void draw_lists() {
  display_arrays(0, true);
  display_arrays(1, true);
}

// The pop brings the camera's matrix back, so the next copy is offset from the original and not
// from this copy.
static void draw_translated(double dx, double dy) {
  tqPushMatrix();
  tqTranslatef((float)dx, (float)dy, 0);
  draw_lists();
  tqPopMatrix();
}

void draw_all_arrays(player_handler* p) {
  draw_lists();
  int wx = p->wrapx, wy = p->wrapy;
  if (wx == 0 && wy == 0) return;
  // The bounds hold half extents, so a copy lies one whole level away. With hw = 10, hh = 8, wrapx
  // = 1 and wrapy = -1 the copies go to (20, 0), (0, -16) and, for the corner, (20, -16).
  double dx = 2 * li->level_bounds.hw, dy = 2 * li->level_bounds.hh;
  if (wx != 0) draw_translated(wx * dx, 0);
  if (wy != 0) draw_translated(0, wy * dy);
  if (wx != 0 && wy != 0) draw_translated(wx * dx, wy * dy);
}

void reset_arrays() {
  for (draw_all& list : scratch) list.clear();
}

uint32_t randomColor() {
  uint32_t c = 0xFF000000;
  // The mask keeps each channel to its own eight bits, so it cannot spill into the next or into
  // the opaque alpha.
  for (int shift : {16, 8, 0})
    c |= ((uint32_t)(int)((random() / random_top) * 255) & 0xFF) << shift;
  return c;
}

static void draw_world(player_handler* p, int i) {
  reset_arrays();
  p->apply_camera(false);
  scratch[0].texture = glow_atlas ? glow_atlas->texture : 0;
  scratch[0].has_color = true;
  scratch[1].texture = interface_atlas ? interface_atlas->texture : 0;
  scratch[1].has_color = true;
  player_info::current_drawing = p->viewed;
  // The lists were emptied above, so a view without a valid space leaves no shapes from an earlier
  // one behind.
  if (p->space < 0 || p->space >= (int)spaces.size()) return;
  spaceinfo& world = spaces[p->space];
  cp53SpaceHashEachStatic(world.space, display_static, &world);
  cp53SpaceHashEachActive(world.space, display_active, &world);
  // rtt_slice is null when no complete framebuffer could be made; the same lists then go straight
  // to the window.
  if (gl2 && di->render_to_texture && rtt_slice) render_view_to_texture(p, i);
  else draw_all_arrays(p);
}

static void draw_banner() {
  if (displaying.empty()) return;
  tqColor4f(1, 1, 1, 1);
  ftglColor4f(1, 1, 1, 1);
  drawText(displaying, -1 / aspect + 0.1, 0.9, 0.0, false, false);
  // The count drops after the text is drawn, so a life of 3 shows for three frames. A life of 0
  // skips the countdown and the banner stays.
  if (displaying_life != 0 && --displaying_life == 0) displaying.clear();
}

void display() {
  tqVertexArrayOn();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  goOrtho();
  tqLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  // The test on i ends the loop at index 1, so at most the first controller's view is drawn.
  for (size_t i = 0; i < player_handler::all_players.size() && i != 1; i++)
    draw_world(player_handler::all_players[i], (int)i);
  draw_banner();
  // draw_world leaves its camera in the matrix; the automata and widgets start from the identity.
  tqLoadIdentity();
  automata_draw_pass();
  if (!columns.empty()) cp53SpaceHashEachStatic(uiSpace, drawButton, nullptr);
}
