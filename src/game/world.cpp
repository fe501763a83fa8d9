#include "game/world.h"

#include <math.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "audio/effects.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/program.h"
#include "render/matrix.h"
#include "shell/shell.h"

std::vector<spaceinfo> spaces;
std::vector<cpShape*> blocks_to_kill;
cpShape* scoreBlocks[2] = {nullptr, nullptr};
int mostrecent_button = -2;
cpShape* draggingMe = nullptr;
cpVect lastClick = {0, 0};
cpVect draggingMeInto = {0, 0};
player_info* player_info::current_drawing = nullptr;

void live_info::be_alive_pre(spaceinfo*) {}
void live_info::be_alive_post(spaceinfo*) {}

cpBody* live_info::body_in(const spaceinfo* s) const {
  if (!s || s->index < 0 || s->index >= (int)connectors.size()) return nullptr;
  return connectors[s->index].body;
}

static live_info* entity_of(const cpShape* shape) {
  return (live_info*)cp53BodyGetUserData(cp53ShapeGetBody(shape));
}

static block_info* bullet_of_body(const cpBody* body) {
  live_info* e = (live_info*)cp53BodyGetUserData(body);
  return e && e->collision_type == CT_BULLET ? static_cast<block_info*>(e) : nullptr;
}

static block_info* bullet_of(const cpShape* shape) {
  return bullet_of_body(cp53ShapeGetBody(shape));
}

cpBody* appendLevel(double gravity_y) {
  spaceinfo w;
  w.index = (int)spaces.size();
  w.space = cp53SpaceNew();
  cp53SpaceSetGravity(w.space, cpv(0, gravity_y));
  // Cells of a tenth of a unit, about three bullets wide: a bullet meets only the few
  // shapes of its own cells.
  cp53SpaceResizeStaticHash(w.space, world_cell, 2000);
  cp53SpaceResizeActiveHash(w.space, world_cell, 200);
  w.static_body = cp53BodyNew(INFINITY, INFINITY);
  w.players[0] = w.players[1] = nullptr;
  w.bullets = 0;
  w.max_bullets = world_max_bullets;
  w.bullet_bounds = {0, 0, INFINITY, INFINITY};
  w.box_bounds = {0, 0, INFINITY, INFINITY};
  w.box_net = {0, 0, INFINITY, INFINITY};
  w.net_catches = 0;
  w.bound_catches = 0;
  w.jam_removals = 0;
  w.contacts = 0;
  w.most_contacts = 0;
  w.square_contacts = 0;
  w.most_square_contacts = 0;
  w.sep_meets = 0;
  cp53SpaceSetUserData(w.space, (void*)(intptr_t)w.index);  // spaces may move in memory
  spaces.push_back(w);
  return w.static_body;
}

double world_cells(double hw, double hh) {
  // A box k cells and a little wide straddles k + 2 of them.
  return (floor(2 * hw / world_cell) + 2) * (floor(2 * hh / world_cell) + 2);
}

int world_bullet_cap(cpRect r, long sep_meets) {
  const double cells = world_cells(r.hw, r.hw);
  double cap = std::min((double)world_max_bullets, floor(world_max_bullet_cells / cells));
  if (sep_meets > 0) cap = std::min(cap, floor(world_max_sep_meets / (double)sep_meets));
  return (int)cap;
}

long world_bb_cells(spaceinfo* s, cpBB bb) {
  return (cp53SpaceHashCell(s->space, bb.r) - cp53SpaceHashCell(s->space, bb.l) + 1) *
         (cp53SpaceHashCell(s->space, bb.t) - cp53SpaceHashCell(s->space, bb.b) + 1);
}

long world_bb_entries(spaceinfo* s, cpBB bb, bool statics, long most) {
  const long l = cp53SpaceHashCell(s->space, bb.l), r = cp53SpaceHashCell(s->space, bb.r);
  const long b = cp53SpaceHashCell(s->space, bb.b), t = cp53SpaceHashCell(s->space, bb.t);
  long entries = 0;
  for (long j = b; j <= t && entries <= most; j++)
    for (long i = l; i <= r && entries <= most; i++)
      entries += cp53SpaceHashBinCount(s->space, i, j, statics);
  return entries;
}

namespace {
struct static_bbs {
  const spaceinfo* s;
  std::vector<cpBB>* cells;
};

void collect_static_cells(void* shape, void* data) {
  static_bbs* c = (static_bbs*)data;
  const cpBB bb = cp53ShapeGetBB((cpShape*)shape);
  cpSpace* space = c->s->space;
  c->cells->push_back(
      cpBB{(cpFloat)cp53SpaceHashCell(space, bb.l), (cpFloat)cp53SpaceHashCell(space, bb.b),
           (cpFloat)cp53SpaceHashCell(space, bb.r), (cpFloat)cp53SpaceHashCell(space, bb.t)});
}
}  // namespace

world_static_cells::world_static_cells(spaceinfo* s, cpRect area, cpVect reach)
    : s_(s), area_(area) {
  l_ = cp53SpaceHashCell(s->space, area.x - area.hw - reach.x);
  b_ = cp53SpaceHashCell(s->space, area.y - area.hh - reach.y);
  w_ = cp53SpaceHashCell(s->space, area.x + area.hw + reach.x) - l_ + 1;
  h_ = cp53SpaceHashCell(s->space, area.y + area.hh + reach.y) - b_ + 1;
  sum_.assign((size_t)((w_ + 1) * (h_ + 1)), 0);
  auto at = [&](long i, long j) -> long& { return sum_[(size_t)(j * (w_ + 1) + i)]; };
  for (long j = 0; j < h_; j++)
    for (long i = 0; i < w_; i++)
      at(i + 1, j + 1) = at(i, j + 1) + at(i + 1, j) - at(i, j) +
                         cp53SpaceHashBinCount(s->space, l_ + i, b_ + j, true);
  static_bbs c = {s, &shapes_};
  cp53SpaceHashEachStatic(s->space, collect_static_cells, &c);
}

world_static_cells::window world_static_cells::place(double hw, double hh) const {
  // The box's cells, as many as it can straddle, slid over every cell it can reach.
  cpSpace* space = s_->space;
  const long l = cp53SpaceHashCell(space, area_.x - area_.hw - hw);
  const long b = cp53SpaceHashCell(space, area_.y - area_.hh - hh);
  const long w = cp53SpaceHashCell(space, area_.x + area_.hw + hw) - l + 1;
  const long h = cp53SpaceHashCell(space, area_.y + area_.hh + hh) - b + 1;
  const long sw = std::min((long)floor(2 * hw / world_cell) + 2, w);
  const long sh = std::min((long)floor(2 * hh / world_cell) + 2, h);
  return {l, b, w - sw + 1, h - sh + 1, sw, sh};
}

long world_static_cells::most_entries(double hw, double hh) const {
  const window p = place(hw, hh);
  auto at = [&](long i, long j) { return sum_[(size_t)((j - b_) * (w_ + 1) + (i - l_))]; };
  long most = 0;
  for (long j = p.b; j < p.b + p.h; j++)
    for (long i = p.l; i < p.l + p.w; i++)
      most = std::max(most, at(i + p.sw, j + p.sh) - at(i, j + p.sh) - at(i + p.sw, j) + at(i, j));
  return most;
}

long world_static_cells::most_shapes(double hw, double hh) const {
  // Each shape meets the box at the places of its lower left cell that lie within the
  // shape's cells grown down and left by the box's: counted over those places at once.
  const window p = place(hw, hh);
  std::vector<long> meets((size_t)((p.w + 1) * (p.h + 1)), 0);
  auto at = [&](long i, long j) -> long& { return meets[(size_t)(j * (p.w + 1) + i)]; };
  for (const cpBB& c : shapes_) {
    const long l = std::max((long)c.l - p.sw + 1, p.l) - p.l,
               r = std::min((long)c.r, p.l + p.w - 1) - p.l;
    const long b = std::max((long)c.b - p.sh + 1, p.b) - p.b,
               t = std::min((long)c.t, p.b + p.h - 1) - p.b;
    if (r < l || t < b) continue;
    at(l, b)++, at(r + 1, b)--, at(l, t + 1)--, at(r + 1, t + 1)++;
  }
  long most = 0;
  for (long j = 0; j < p.h; j++)
    for (long i = 0; i < p.w; i++) {
      if (i) at(i, j) += at(i - 1, j);
      if (j) at(i, j) += at(i, j - 1);
      if (i && j) at(i, j) -= at(i - 1, j - 1);
      most = std::max(most, at(i, j));
    }
  return most;
}

long world_sep_meets(spaceinfo* s, cpRect area, double hw) {
  return world_static_cells(s, area, cpv(hw, hw)).most_entries(hw, hw);
}

namespace {
struct box_visits {
  spaceinfo* s;
  long most, visits;
};

void visit_box(cpShape* shape, void* data) {
  box_visits* v = (box_visits*)data;
  const int type = (int)cp53ShapeGetCollisionType(shape);
  if (v->visits > v->most || (type != CT_PLAYER && type != CT_SLIDER)) return;
  const cpBB bb = cp53ShapeGetBB(shape);
  v->visits += world_bb_entries(v->s, bb, true, v->most - v->visits);
  v->visits += world_bb_entries(v->s, bb, false, v->most - v->visits);
}
}  // namespace

long world_box_visits(spaceinfo* s, long most) {
  box_visits v = {s, most, 0};
  cp53SpaceEachShape(s->space, visit_box, &v);
  return v.visits;
}

void spaceinfo::setup_collisions() {
  cp53SpaceAddCollisionHandler(space, CT_BULLET, CT_WALL, nullptr, blockHitsWall, nullptr,
                               nullptr, this);
  cp53SpaceAddCollisionHandler(space, CT_BULLET, CT_PLAYER, nullptr, blockHitsPlayer, nullptr,
                               nullptr, this);
}

namespace {
struct kind {
  int collision_type;
  cp53Layers layers;
  cpFloat mass, moment;  // infinite mass: a static body, never simulated
  bool listed;           // in the world's lives
};

const kind player_kind = {CT_PLAYER, 47, 5, INFINITY, true};
const kind bullet_kind = {CT_BULLET, 15, 0.1, INFINITY, false};
const kind slider_kind = {CT_SLIDER, 15, 0.1, INFINITY, true};
const kind sep_kind = {CT_SEPARATOR, 32, INFINITY, INFINITY, false};
const kind button_kind = {CT_BUTTON, 10, INFINITY, INFINITY, true};
const kind exit_kind = {CT_EXIT, 130, INFINITY, INFINITY, false};

spaceinfo* world_of(const cpBody* body) {
  cpSpace* space = cp53BodyGetSpace(body);
  size_t i = space ? (size_t)(intptr_t)cp53SpaceGetUserData(space) : spaces.size();
  return i < spaces.size() && spaces[i].space == space ? &spaces[i] : nullptr;
}

bool inside(const cpRect& r, cpVect p) {
  return fabs(p.x - r.x) <= r.hw && fabs(p.y - r.y) <= r.hh;
}

// A bullet that would leave bullet_bounds is held and queued: out there it has passed the
// walls for good, and one flung by a crowded contact would carry the physics index to
// coordinates its cells cannot count.
void bullet_position(cpBody* body, cpFloat dt) {
  cpVect before = cp53BodyGetPos(body);
  cp53BodyUpdatePosition(body, dt);
  spaceinfo* s = world_of(body);
  block_info* b = bullet_of_body(body);
  if (!s || !b) return;
  if (!b->doomed && inside(s->bullet_bounds, cp53BodyGetPos(body))) return;
  cp53BodySetPos(body, before);
  cp53BodySetVel(body, cpvzero);
  if (b->doomed) return;
  world_queue_bullet(s, b, b->connectors[s->index].shapes[0]);
  s->bound_catches++;
}

// One axis of a box caught beyond a wall: its centre put back so that the box lies
// within [lo, hi] (its centre range in the drawing), its outward speed removed, and the
// push it holds on this axis for the rest of the game step too. That push was reckoned
// for the speed it had: left on, it would fling the box back across the arena.
bool net_catch(double* p, double* v, double* f, double net_lo, double net_hi, double lo,
               double hi) {
  if (*p >= net_lo && *p <= net_hi) return false;
  bool low = *p < net_lo;
  if (lo > hi) lo = hi = (lo + hi) / 2;  // as wide as the drawing, to the last bit
  *p = low ? lo : hi;
  if (low ? *v < 0 : *v > 0) *v = 0;
  *f = 0;
  return true;
}

// The walls hold players and sliders by contact, and at the sides the edge separators stop
// the players (sliders pass them, on to the walls). A box flung so fast that it crosses a
// wall within one step is beyond their reach, and the physics index cannot follow it far
// out: once its centre passes the walls' outer faces it is put back inside the drawing.
// Nothing in ordinary play comes near.
void box_position(cpBody* body, cpFloat dt) {
  cp53BodyUpdatePosition(body, dt);
  spaceinfo* s = world_of(body);
  live_info* e = (live_info*)cp53BodyGetUserData(body);
  if (!s || !e || !std::isfinite(s->box_net.hw)) return;
  const live_connector& c = e->connectors[s->index];
  if (c.shapes.empty()) return;
  const cpRect &net = s->box_net, &r = s->box_bounds;
  cpVect p = cp53BodyGetPos(body);
  if (inside(net, p)) return;
  cpVect v = cp53BodyGetVel(body), f = cp53BodyGetForce(body);
  cpBB bb = cp53ShapeGetBB(c.shapes[0]);
  // The bounding box is still the last step's; only its size counts here.
  double hw = (bb.r - bb.l) / 2, hh = (bb.t - bb.b) / 2;
  net_catch(&p.x, &v.x, &f.x, net.x - net.hw, net.x + net.hw, r.x - r.hw + hw, r.x + r.hw - hw);
  net_catch(&p.y, &v.y, &f.y, net.y - net.hh, net.y + net.hh, r.y - r.hh + hh, r.y + r.hh - hh);
  cp53BodySetPos(body, p);
  cp53BodySetVel(body, v);
  cp53BodyResetForces(body);
  cp53BodyApplyForce(body, f, cpvzero);
  s->net_catches++;
}

// The body and box shape of one entity (or of none), put into the world. The corners
// run clockwise from the lower left.
cpShape* add_box(spaceinfo* s, level_idiom* level, const kind& k, live_info* e, cpRect r,
                 double hh, cp53Group group) {
  cpBody* body = cp53BodyNew(k.mass, k.moment);
  cp53BodySetUserData(body, e);
  cp53BodySetPos(body, cpv(r.x, r.y));
  cpVect corners[4] = {cpv(-r.hw, -hh), cpv(-r.hw, hh), cpv(r.hw, hh), cpv(r.hw, -hh)};
  cpShape* shape = cp53PolyShapeNew(body, 4, corners, cpvzero);
  cp53ShapeSetElasticity(shape, level->body_elasticity);
  cp53ShapeSetFriction(shape, level->body_friction);
  cp53ShapeSetCollisionType(shape, k.collision_type);
  cp53ShapeSetLayers(shape, k.layers);
  cp53ShapeSetGroup(shape, group);
  if (e) {
    e->connectors[s->index].body = body;
    e->connectors[s->index].shapes.push_back(shape);
  }
  if (cp53BodyIsStatic(body)) {
    cp53SpaceAddStaticShape(s->space, shape);
  } else {
    cp53BodySetPositionFunc(body, k.collision_type == CT_BULLET ? bullet_position : box_position);
    cp53SpaceAddBody(s->space, body);
    cp53SpaceAddShape(s->space, shape);
  }
  if (e && k.listed) s->lives.push_back(e);
  return shape;
}

template <class T>
T* new_entity(const kind& k, unsigned colour) {
  T* e = new T;
  e->collision_type = k.collision_type;
  e->layers = k.layers;
  e->colour = colour;
  e->connectors.resize(spaces.size());
  return e;
}
}  // namespace

player_info* make_player(spaceinfo* s, level_idiom* level, cpRect r, unsigned colour) {
  player_info* p = new_entity<player_info>(player_kind, colour);
  add_box(s, level, player_kind, p, r, r.hh, 0);
  return p;
}

block_info* make_block(spaceinfo* s, level_idiom* level, cpRect r, cpVect velocity, unsigned tag,
                       unsigned colour) {
  block_info* b = new_entity<block_info>(bullet_kind, colour);
  b->tag = tag;
  // A square of the rectangle's width, whatever its height.
  add_box(s, level, bullet_kind, b, r, r.hw, immaterial_bullets ? 1 : 0);
  cp53BodySetVel(b->body_in(s), velocity);
  s->bullets++;
  return b;
}

live_info* make_slider(spaceinfo* s, level_idiom* level, cpRect r, unsigned colour) {
  live_info* e = new_entity<live_info>(slider_kind, colour);
  add_box(s, level, slider_kind, e, r, r.hh, 0);
  return e;
}

void make_sep(spaceinfo* s, level_idiom* level, cpRect r, unsigned colour) {
  switch_info* e = new_entity<switch_info>(sep_kind, colour);
  e->solid = true;
  add_box(s, level, sep_kind, e, r, r.hh, 0);
  cp53BodySetVelocityFunc(e->body_in(s), blockVelocityFunc);  // never runs: not simulated
}

void make_button(spaceinfo* s, level_idiom* level, cpRect r, unsigned colour) {
  switch_info* e = new_entity<switch_info>(button_kind, colour);
  e->solid = false;
  add_box(s, level, button_kind, e, r, r.hh, 0);
}

void make_exit(spaceinfo* s, level_idiom* level, cpRect r, unsigned) {
  add_box(s, level, exit_kind, nullptr, r, r.hh, 0);
}

namespace {
struct spawn_count {
  cpBB square;
  double touch;       // an overlap this deep or less is a touch
  double rest_speed;  // a bullet this fast or faster is passing through
  std::vector<spawn_bullet>* found;
};

void count_spawn_bullet(cpShape* shape, void* data) {
  spawn_count* c = (spawn_count*)data;
  block_info* b = bullet_of(shape);
  if (!b || b->doomed || cp53ShapeGetGroup(shape) != 0) return;  // immaterial: never a pile
  cpBB bb = cp53ShapeGetBB(shape);
  double across = fmin(bb.r, c->square.r) - fmax(bb.l, c->square.l);
  double up = fmin(bb.t, c->square.t) - fmax(bb.b, c->square.b);
  if (!(across > c->touch && up > c->touch)) return;
  bool resting = cpvlength(cp53BodyGetVel(cp53ShapeGetBody(shape))) < c->rest_speed;
  c->found->push_back({b, resting});
}
}  // namespace

void world_spawn_bullets(spaceinfo* s, cpRect r, double speed, std::vector<spawn_bullet>* found) {
  found->clear();
  spawn_count c = {{r.x - r.hw, r.y - r.hw, r.x + r.hw, r.y + r.hw}, 2 * r.hw * world_touch,
                   speed * world_rest, found};
  cp53SpaceBBQuery(s->space, c.square, CP53_ALL_LAYERS, 0, count_spawn_bullet, &c);
}

namespace {
struct cell_count {
  long l, b, w, h;  // the square's cells: columns l.. l + w - 1, rows b.. b + h - 1
  std::vector<int>* bullets;  // on each of them
  bool crowded;
};

long cell_of(double v) {
  return (long)floor(v / world_cell);
}

void count_cell_bullet(cpShape* shape, void* data) {
  cell_count* c = (cell_count*)data;
  block_info* b = bullet_of(shape);
  if (!b || b->doomed) return;
  cpBB bb = cp53ShapeGetBB(shape);
  long l = std::max(cell_of(bb.l), c->l), r = std::min(cell_of(bb.r), c->l + c->w - 1);
  long lo = std::max(cell_of(bb.b), c->b), hi = std::min(cell_of(bb.t), c->b + c->h - 1);
  for (long j = lo; j <= hi; j++)
    for (long i = l; i <= r; i++)
      if (++(*c->bullets)[(size_t)((j - c->b) * c->w + (i - c->l))] >= world_max_cell_bullets)
        c->crowded = true;
}
}  // namespace

bool world_spawn_crowded(spaceinfo* s, cpRect r) {
  static std::vector<int> bullets;  // kept: a shot may come every game step
  cell_count c;
  c.l = cell_of(r.x - r.hw), c.b = cell_of(r.y - r.hw);
  c.w = cell_of(r.x + r.hw) - c.l + 1, c.h = cell_of(r.y + r.hw) - c.b + 1;
  bullets.assign((size_t)(c.w * c.h), 0);
  c.bullets = &bullets;
  c.crowded = false;
  cpBB cells = {c.l * world_cell, c.b * world_cell, (c.l + c.w) * world_cell,
                (c.b + c.h) * world_cell};
  cp53SpaceBBQuery(s->space, cells, CP53_ALL_LAYERS, 0, count_cell_bullet, &c);
  return c.crowded;
}

void world_queue_bullet(spaceinfo* s, block_info* b, cpShape* shape) {
  b->doomed = true;
  s->bullets--;
  blocks_to_kill.push_back(shape);
}

cpBool blockHitsWall(cpArbiter* arb, cpSpace*, void* data) {
  cpShape *bullet, *wall;
  cp53ArbiterGetShapes(arb, &bullet, &wall);
  block_info* b = bullet_of(bullet);
  if (b && b->doomed) return cpFalse;  // already leaving: it scores once
  if (wall == scoreBlocks[0]) {
    score[1] += 1;
  } else if (wall == scoreBlocks[1]) {
    score[0] += 1;
  } else {
    am_hit(200);
    return cpTrue;
  }
  am_hit(400);
  if (immortal_bullets) return cpTrue;
  if (b) world_queue_bullet((spaceinfo*)data, b, bullet);
  return cpFalse;
}

cpBool blockHitsPlayer(cpArbiter* arb, cpSpace*, void*) {
  cpShape *bullet, *player;
  cp53ArbiterGetShapes(arb, &bullet, &player);
  block_info* b = bullet_of(bullet);
  if (b && b->doomed) return cpFalse;
  am_hit(100);
  return cpTrue;
}

cpBool firstArgIsSwitch(cpArbiter* arb, cpSpace*, void*) {
  cpShape *first, *other;
  cp53ArbiterGetShapes(arb, &first, &other);
  live_info* e = entity_of(first);
  if (!e || (e->collision_type != CT_SEPARATOR && e->collision_type != CT_BUTTON)) return cpTrue;
  switch_info* sw = static_cast<switch_info*>(e);
  sw->last_touch = ticks;
  return sw->solid;
}

cpBool triggerEnding(cpArbiter*, cpSpace*, void*) {
  want_ending = true;
  return cpTrue;
}

void player_info::be_alive_pre(spaceinfo* s) {
  cpBody* body = body_in(s);
  if (!body) return;
  cpVect f = cpvmult(cpvsub(target, cp53BodyGetVel(body)), 160);
  if (li->drift != 0 && target.x == 0 && target.y == 0) f = cpvzero;  // the box coasts
  cp53BodyResetForces(body);
  cp53BodyApplyForce(body, cpvmult(cpvmult(f, li->force_gain), cp53BodyGetMass(body)), cpvzero);
}

bool player_info::drawing_player() const {
  return current_drawing == this;
}

void block_info::be_alive_pre(spaceinfo*) {
  if (!dragged) return;
  // The hooks run under the first player's camera, so this is a world point.
  drag_target = cpvsub(screenToGL((int)mouse[0], (int)mouse[1], 0.0), grab_offset);
  drag_tick = ticks;
}

void switch_info::be_alive_post(spaceinfo*) {
  if (last_touch > mostrecent_button) mostrecent_button = last_touch;
}

bool switch_info::button_down() {
  return ticks - mostrecent_button < 2;
}

void mouseDownOnShape(cpShape* shape, void* mask) {
  if (!(cp53ShapeGetCollisionType(shape) & (uintptr_t)mask)) return;
  cpBody* body = cp53ShapeGetBody(shape);
  cpVect d = cpvsub(lastClick, cp53BodyGetPos(body));
  if (draggingMe && cpvlengthsq(d) > cpvlengthsq(draggingMeInto)) return;
  cpVect rot = cp53BodyGetRot(body);
  draggingMe = shape;
  draggingMeInto = cpv(rot.x * d.x + rot.y * d.y, rot.x * d.y - rot.y * d.x);
}

void blockVelocityFunc(cpBody* body, cpVect, cpFloat, cpFloat) {
  block_info* b = bullet_of_body(body);
  if (b && ticks - b->drag_tick <= 0)
    cp53BodySetVel(body, cpvmult(cpvsub(b->drag_target, cp53BodyGetPos(body)), 80));
  else
    cp53BodySetVel(body, cpvzero);
}

static void remove_queued_bullets(spaceinfo* s) {
  for (cpShape* shape : blocks_to_kill) {
    cpBody* body = cp53ShapeGetBody(shape);
    delete entity_of(shape);
    cp53SpaceRemoveBody(s->space, body);
    cp53SpaceRemoveShape(s->space, shape);
    cp53ShapeFree(shape);
    cp53BodyFree(body);
  }
  blocks_to_kill.clear();
}

namespace {
struct jam {
  std::vector<block_info*> bullets;  // each bullet of a counted pair, once
  long pairs;                        // pairs in contact that hold a live bullet
  // Most contacts first (negated), then the order the step solved them: sort allocates
  // nothing, where a stable sort would at every step of a jam.
  std::vector<std::pair<int, size_t>> order;
};

bool doomed(const block_info* b) {
  return b && b->doomed;
}

// A pair with a queued bullet in it goes with that bullet; one without a bullet is the
// level's own.
bool holds_square(const block_info* x, const block_info* y) {
  return (x || y) && !doomed(x) && !doomed(y);
}

void count_square_pair(cpShape* a, cpShape* b, void* data) {
  *(int*)data += holds_square(bullet_of(a), bullet_of(b));
}

void zero_contacts(cpShape* a, cpShape* b, void*) {
  for (block_info* e : {bullet_of(a), bullet_of(b)})
    if (e) e->contacts = 0;
}

void count_contacts(cpShape* a, cpShape* b, void* data) {
  jam* j = (jam*)data;
  block_info *x = bullet_of(a), *y = bullet_of(b);
  if (!holds_square(x, y)) return;
  j->pairs++;
  for (block_info* e : {x, y})
    if (e && e->contacts++ == 0) j->bullets.push_back(e);
}
}  // namespace

int world_square_contacts(const spaceinfo* s) {
  int pairs = 0;
  cp53SpaceEachContact(s->space, count_square_pair, &pairs);
  return pairs;
}

void world_break_jam(spaceinfo* s) {
  if (s->square_contacts <= world_max_jam_pairs) return;  // as in ordinary play
  static jam j;  // kept: a jam at the bound may need it at every step
  for (;;) {
    j.bullets.clear();
    j.pairs = 0;
    cp53SpaceEachContact(s->space, zero_contacts, nullptr);
    cp53SpaceEachContact(s->space, count_contacts, &j);
    if (j.pairs <= world_max_jam_pairs) return;
    j.order.clear();
    for (size_t i = 0; i < j.bullets.size(); i++) j.order.push_back({-j.bullets[i]->contacts, i});
    std::sort(j.order.begin(), j.order.end());
    // A pair of two bullets both queued counts twice here, so the pairs left are counted
    // again until they are few enough.
    long left = j.pairs;
    for (const auto& o : j.order) {
      if (left <= world_max_jam_pairs) break;
      block_info* b = j.bullets[o.second];
      left -= b->contacts;
      world_queue_bullet(s, b, b->connectors[s->index].shapes[0]);
      s->jam_removals++;
    }
  }
}

void world_substep(spaceinfo* s) {
  cp53SpaceStep(s->space, physics_dt);
  s->contacts = cp53SpaceContactCount(s->space);
  s->most_contacts = std::max(s->most_contacts, s->contacts);
  // Most steps solve a few dozen pairs, none of which need a second look.
  s->square_contacts = s->contacts ? world_square_contacts(s) : 0;
  s->most_square_contacts = std::max(s->most_square_contacts, s->square_contacts);
  world_break_jam(s);
  remove_queued_bullets(s);
}

void world_step(spaceinfo* s) {
  for (size_t i = 0; i < s->lives.size(); i++) s->lives[i]->be_alive_pre(s);
  for (int i = 0; i < 3; i++) world_substep(s);
  for (size_t i = 0; i < s->lives.size(); i++) s->lives[i]->be_alive_post(s);
}

namespace {
struct world_parts {
  std::vector<cpShape*> shapes;
  std::unordered_set<cpBody*> bodies{100};
};

void collect_shape(cpShape* shape, void* data) {
  world_parts* parts = (world_parts*)data;
  parts->shapes.push_back(shape);
  parts->bodies.insert(cp53ShapeGetBody(shape));
}

void collect_body(cpBody* body, void* data) {
  ((world_parts*)data)->bodies.insert(body);
}

void free_world(spaceinfo& w) {
  world_parts parts;
  cp53SpaceEachShape(w.space, collect_shape, &parts);
  cp53SpaceEachBody(w.space, collect_body, &parts);
  parts.bodies.insert(w.static_body);
  for (cpShape* shape : parts.shapes) {
    cp53SpaceRemoveShape(w.space, shape);
    cp53ShapeFree(shape);
  }
  std::unordered_set<live_info*> entities(100);
  for (cpBody* body : parts.bodies) {
    if (live_info* e = (live_info*)cp53BodyGetUserData(body)) entities.insert(e);
    if (cp53SpaceContainsBody(w.space, body)) cp53SpaceRemoveBody(w.space, body);
    cp53BodyFree(body);
  }
  for (live_info* e : entities) delete e;
  cp53SpaceFree(w.space);
}
}  // namespace

void free_worlds() {
  for (spaceinfo& w : spaces) free_world(w);
  spaces.clear();
  blocks_to_kill.clear();
  scoreBlocks[0] = scoreBlocks[1] = nullptr;
  draggingMe = nullptr;
  player_info::current_drawing = nullptr;
}
