/*
 * Fills a level with bullets through the game's own map_init and make_block, then mirrors the
 * resulting Chipmunk space, shape by shape, into a bare_world that steps without the game's hooks.
 * arena_build has to succeed first, because the bare_world constructor reads spaces[0]. The copy
 * gets its own bodies and shapes, so either space can be stepped or freed without the other.
 * use_tree_index swaps the collision index of a space that is already filled.
 */
#include "support/arena.h"

#include <chipmunk/chipmunk_structs.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <unordered_map>

#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/world.h"
#include "shell/resource.h"

namespace bench {

namespace {
const int kLevel = 1;              // the arena with four sliders
const double kBulletHalf = 0.025;  // the spawn rectangle's half-width in that level
const double kBulletSpeed = 2;     // half-width / 0.0125, as the match fires them
const double kCell = 0.06;         // grid pitch: room for a bullet and a gap

// From 0 to 1 with both ends possible, as random() can return 2147483647 itself; code that turns
// this into an index has to allow for exactly 1.
double uniform() { return random() / 2147483647.0; }

// Called for each shape a box query finds. It only ever sets the flag, so the caller starts every
// query with a fresh false.
void taken(cpShape*, void* hit) { *(bool*)hit = true; }

// The built-in level's text with immortal bullets, or "" when it cannot be had.
std::string immortal_level_text() {
  char name[32], path[512];
  snprintf(name, sizeof name, "level%d.svg", kLevel);
  internalPath(path, name, 0, 0);
  std::ifstream in(path);
  if (!path[0] || !in) return "";
  std::stringstream text;
  text << in.rdbuf();
  std::string svg = text.str();
  // Matched as exact text. If the attribute is written differently the result is "", and
  // arena_build reports that instead of going on with bullets that can leave.
  const std::string mortal = "p_immortal_bullets=\"0\"";
  size_t at = svg.find(mortal);
  if (at == std::string::npos) return "";
  svg.replace(at, mortal.size(), "p_immortal_bullets=\"1\"");
  return svg;
}
}  // namespace

std::string arena_build(int bullets) {
  std::string svg = immortal_level_text();
  if (svg.empty()) return "the built-in level file is missing or changed its form";

  // map_init prefers a level file in the working directory: build from the copy there.
  char dir[] = "/tmp/vell-bench-XXXXXX";
  if (!mkdtemp(dir)) return "no temporary folder";
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return "no working directory";
  std::string file = std::string(dir) + "/level" + std::to_string(kLevel) + ".svg";
  // The unnamed stream closes at the end of this statement, so the whole text is on disk before
  // map_init reads it.
  std::ofstream(file) << svg;
  if (chdir(dir) != 0) return "cannot enter the temporary folder";
  game_mode = kLevel;
  map_init();
  int back = chdir(cwd);
  // The path is absolute, so the cleanup works from whichever folder the process is in, and it
  // runs before a failed return is reported.
  unlink(file.c_str());
  rmdir(dir);
  if (back != 0) return "cannot return to the working directory";
  if (!immortal_bullets) return "the level copy did not make bullets immortal";

  spaceinfo* s = &spaces[0];
  const cpRect B = li->level_bounds;
  std::vector<cpVect> free_cells;
  // Centres start one pitch inside the low walls and stop over half a pitch short of the high
  // ones, so whole cells lie within the bounds. A bullet is 0.05 wide in a 0.06 cell, which leaves
  // 0.01 between neighbours.
  for (double x = B.x - B.hw + kCell; x < B.x + B.hw - kCell / 2; x += kCell)
    for (double y = B.y - B.hh + kCell; y < B.y + B.hh - kCell / 2; y += kCell) {
      bool hit = false;
      cpBB cell = cpBBNewForExtents(cpv(x, y), kCell / 2, kCell / 2);
      // Runs before any bullet exists, so only the level's own shapes can block a cell. The query
      // compares bounding boxes, which may reject a cell that a tilted shape does not really
      // touch.
      cpSpaceBBQuery(s->space, cell, CP_SHAPE_FILTER_ALL, taken, &hit);
      if (!hit) free_cells.push_back(cpv(x, y));
    }
  if ((int)free_cells.size() < bullets)
    return "the arena has too few free cells: " + std::to_string(free_cells.size());

  // Seeded after map_init, so random numbers drawn while loading cannot change the layout.
  srandom(1);
  for (int i = 0; i < bullets; i++) {
    // A partial shuffle: cells before i are already used, and the pick comes from i onwards, so no
    // cell is taken twice. The - 1 keeps a draw of exactly 1 in range: with 1600 cells and i = 0
    // it gives 1599, the last index.
    int pick = i + (int)(uniform() * (free_cells.size() - i - 1));
    std::swap(free_cells[i], free_cells[pick]);
    cpVect at = free_cells[i];
    cpVect velocity = cpvmult(cpvforangle(2 * M_PI * uniform()), kBulletSpeed);
    make_block(s, li, cpRect{at.x, at.y, kBulletHalf, kBulletHalf}, velocity, 0, 0xFFFFFFFF);
  }
  return "";
}

namespace {
cpBool let_contact_act(cpArbiter*, cpSpace*, void*) { return cpTrue; }

// The game's velocity integration, term for term: the library's own without its checks
// and without clearing the force.
void game_velocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
  body->v = cpvadd(cpvmult(body->v, damping),
                   cpvmult(cpvadd(gravity, cpvmult(body->f, body->m_inv)), dt));
  body->w = body->w * damping + body->t * body->i_inv * dt;
}

struct copy_job {
  bare_world* to;
  std::unordered_map<cpBody*, cpBody*> copies;  // a body shared by shapes is copied once
};

cpBody* copy_body(copy_job* job, cpBody* from) {
  // A new key gets a null entry, and the reference lets the assignments below fill that entry in
  // place.
  cpBody*& body = job->copies[from];
  if (body) return body;
  bare_world* w = job->to;
  if (cpBodyGetType(from) == CP_BODY_TYPE_STATIC) {
    body = cpBodyNewStatic();
  } else {
    body = cpSpaceAddBody(w->space, cpBodyNew(cpBodyGetMass(from), cpBodyGetMoment(from)));
    cpBodySetVelocity(body, cpBodyGetVelocity(from));
    cpBodySetVelocityUpdateFunc(body, game_velocity);
  }
  // Placed before copy_shape attaches the shape, because cpSpaceAddShape computes the shape's box
  // from the body's position at that moment.
  cpBodySetPosition(body, cpBodyGetPosition(from));
  w->bodies.push_back(body);
  return body;
}

void copy_shape(cpShape* shape, void* data) {
  copy_job* job = (copy_job*)data;
  bare_world* w = job->to;
  cpBody* body = copy_body(job, cpShapeGetBody(shape));
  // Works for polygons only; Chipmunk's cpPolyShape getters abort on a circle or segment. The
  // vertices are already in body coordinates, hence the identity transform below.
  int n = cpPolyShapeGetCount(shape);
  std::vector<cpVect> verts(n);
  for (int i = 0; i < n; i++) verts[i] = cpPolyShapeGetVert(shape, i);
  cpShape* copy = cpSpaceAddShape(
      w->space, cpPolyShapeNew(body, n, verts.data(), cpTransformIdentity,
                               cpPolyShapeGetRadius(shape)));
  cpShapeSetElasticity(copy, cpShapeGetElasticity(shape));
  cpShapeSetFriction(copy, cpShapeGetFriction(shape));
  cpShapeSetCollisionType(copy, cpShapeGetCollisionType(shape));
  cpShapeSetFilter(copy, cpShapeGetFilter(shape));
  w->shapes.push_back(copy);
}
}  // namespace

bare_world::bare_world() {
  cpSpace* from = spaces[0].space;
  space = cpSpaceNew();
  cpSpaceUseSpatialHash(space, 0.1, 2000);  // the game's index: one hash for both
  cpSpaceSetGravity(space, cpSpaceGetGravity(from));
  cpSpaceSetIterations(space, cpSpaceGetIterations(from));
  cpSpaceAddCollisionHandler(space, CT_BULLET, CT_WALL)->preSolveFunc = let_contact_act;
  cpSpaceAddCollisionHandler(space, CT_BULLET, CT_PLAYER)->preSolveFunc = let_contact_act;
  copy_job job;
  job.to = this;
  // Iteration locks the source space, but the callback adds to the new one, so adding there is
  // allowed.
  cpSpaceEachShape(from, copy_shape, &job);
}

bare_world::~bare_world() {
  for (cpShape* shape : shapes) {
    cpSpaceRemoveShape(space, shape);
    cpShapeFree(shape);
  }
  for (cpBody* body : bodies) {
    // Static copies were never added to the space, and removing a body it does not contain is an
    // error in Chipmunk. Shapes went first because they point to their bodies.
    if (cpSpaceContainsBody(space, body)) cpSpaceRemoveBody(space, body);
    cpBodyFree(body);
  }
  cpSpaceFree(space);
}

namespace {
cpBB shape_bb(void* shape) { return cpShapeGetBB((cpShape*)shape); }
cpVect shape_velocity(void* shape) { return cpBodyGetVelocity(cpShapeGetBody((cpShape*)shape)); }
void insert_shape(void* shape, void* index) {
  // The space removes a shape by its hashid, so the new index must file it under the same one.
  cpSpatialIndexInsert((cpSpatialIndex*)index, shape, ((cpShape*)shape)->hashid);
}
}  // namespace

void use_tree_index(cpSpace* space) {
  // What a new space sets up: a static tree, and a dynamic tree over it that stretches
  // each box by its body's velocity.
  cpSpatialIndex* statics = cpBBTreeNew(shape_bb, nullptr);
  cpSpatialIndex* dynamics = cpBBTreeNew(shape_bb, statics);
  cpBBTreeSetVelocityFunc(dynamics, shape_velocity);
  // Both new trees are filled before the old indexes are freed, since those are the only lists of
  // the shapes being walked.
  cpSpatialIndexEach(space->staticShapes, insert_shape, statics);
  cpSpatialIndexEach(space->dynamicShapes, insert_shape, dynamics);
  cpSpatialIndexFree(space->staticShapes);
  space->staticShapes = statics;
  cpSpatialIndexFree(space->dynamicShapes);
  space->dynamicShapes = dynamics;
}

void arena_free() {
  player_handler::end_all();
  free_worlds();
}

// A bullet counts only when its whole box is within the walls. Gives 0 once the worlds are gone,
// without touching li.
int arena_bullets_inside() {
  if (spaces.empty()) return 0;
  struct count {
    cpBB walls;
    int n;
  } c = {cpBBNewForExtents(cpv(li->level_bounds.x, li->level_bounds.y), li->level_bounds.hw,
                           li->level_bounds.hh),
         0};
  cp53SpaceEachShape(
      spaces[0].space,
      [](cpShape* shape, void* data) {
        count* into = (count*)data;
        if (cp53ShapeGetCollisionType(shape) == CT_BULLET &&
            cpBBContainsBB(into->walls, cp53ShapeGetBB(shape)))
          into->n++;
      },
      &c);
  return c.n;
}

}  // namespace bench
