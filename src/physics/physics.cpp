/*
 * Translates the game's cp53 calls into Chipmunk 7 calls, many of them one to one, with small
 * adapters where the two interfaces differ. A caller's function and data travel through the
 * library's single data pointer in structs on the stack, which is enough because every query ends
 * before its helper returns. Two pieces of state outlive a call, shared by all spaces without
 * locking: the hash size chosen for each space, and the shapes whose freeing waits for a running
 * point query. The contact and bin counts read the library's private structs, so they depend on
 * its internal layout.
 */
#include "physics/physics.h"

#include <chipmunk/chipmunk_structs.h>
#include <math.h>

#include <unordered_map>
#include <vector>

// The library lets a pair through when each side's categories meet the other's mask. With the same
// bits in both, that becomes the old test of one shared layer: 6 and 4 share bit 4 and meet, 6 and
// 1 do not.
cpShapeFilter cp53Filter(cp53Group group, cp53Layers layers) {
  return cpShapeFilterNew(group, layers, layers);
}

namespace {
// Runs while the space is locked, so it only records the hit; the caller's function gets it later.
void gather_hit(cpShape* shape, cpVect, cpFloat, cpVect, void* data) {
  ((std::vector<cpShape*>*)data)->push_back(shape);
}

// The question and answer of one walk over a space's shapes. wanted may point to freed memory, so
// it must never be dereferenced.
struct still_there {
  cpShape* wanted;
  bool found;
};

// Compares addresses only: the shape may have been freed.
void look_for_shape(cpShape* shape, void* data) {
  still_there* look = (still_there*)data;
  if (shape == look->wanted) look->found = true;
}

// The library now clears a body's force after integrating it. This is its integration
// (cpBodyUpdateVelocity, term for term, so the results are the same to the last bit)
// without that clearing, so a force applied once acts through every step until it is
// reset. It writes the fields directly: going through the setters to put the force back
// wakes the body twice per step, which cost a third of a step with a hundred bullets.
void held_force_velocity(cpBody* body, cpVect gravity, cpFloat damping, cpFloat dt) {
  // With damping 1, no gravity, a mass of 2 and a force of 4, each step adds 2 * dt to the speed,
  // and the next step does so again because f is left alone.
  body->v = cpvadd(cpvmult(body->v, damping),
                   cpvmult(cpvadd(gravity, cpvmult(body->f, body->m_inv)), dt));
  // A body of infinite moment has i_inv 0, so no torque turns it.
  body->w = body->w * damping + body->t * body->i_inv * dt;
}
}  // namespace

// Shapes freed while a point query delivers its hits are kept until it ends, so that no
// new shape can take the address of a gathered hit and receive its call.
static int query_depth = 0;
static std::vector<cpShape*> frees_after_query;

void cp53SpacePointQuery(cpSpace* space, cpVect point, cp53Layers layers, cp53Group group,
                         cp53PointQueryFunc func, void* data) {
  if (!space) return;
  cpShapeFilter filter = cp53Filter(group, layers);
  std::vector<cpShape*> hits;
  // With a maximum distance of 0 only shapes at a negative distance, those with the point inside,
  // are reported; a point exactly on an edge hits nothing. The later check with >= 0 applies the
  // same rule.
  cpSpacePointQuery(space, point, 0, filter, gather_hit, &hits);
  query_depth++;
  for (size_t i = 0; i < hits.size(); i++) {
    // The first hit comes straight from the query, so nothing can have changed it. Before each
    // later one an earlier func may have removed it: with A and B under the point, if the call for
    // A removes B, B is no longer found in the space and is skipped.
    if (i > 0) {
      still_there look = {hits[i], false};
      cpSpaceEachShape(space, look_for_shape, &look);
      // The order matters: the distance test reads the shape, so it may run only once the shape is
      // known to be still in the space.
      if (!look.found || cpShapePointQuery(hits[i], point, NULL) >= 0) continue;
    }
    func(hits[i], data);
  }
  // func may start a point query of its own. The inner one ends at depth 1 and frees nothing,
  // since the outer one may still hold those addresses; the outer one reaches 0 and frees them
  // all.
  if (--query_depth > 0) return;
  for (cpShape* shape : frees_after_query) cpShapeFree(shape);
  frees_after_query.clear();
}

namespace {
struct bb_query_call {
  cp53PointQueryFunc func;
  void* data;
};

void bb_hit(cpShape* shape, void* data) {
  bb_query_call* call = (bb_query_call*)data;
  call->func(shape, call->data);
}
}  // namespace

void cp53SpaceBBQuery(cpSpace* space, cpBB bb, cp53Layers layers, cp53Group group,
                      cp53PointQueryFunc func, void* data) {
  if (!space) return;
  bb_query_call call = {func, data};
  cpSpaceBBQuery(space, bb, cp53Filter(group, layers), bb_hit, &call);
}

// The hash each space uses: its cell size and the larger cell count asked for.
struct hash_size {
  cpFloat dim;
  int cells;
};
// An entry first appears when a resize helper is called for the space; without one, the cell and
// bin lookups below answer 0.
static std::unordered_map<const cpSpace*, hash_size> hash_sizes;

cpSpace* cp53SpaceNew() { return cpSpaceNew(); }
void cp53SpaceFree(cpSpace* space) {
  // A later space may be given the same address. With the old entry left behind, resize_hash could
  // take it for already sized and leave it on the tree.
  hash_sizes.erase(space);
  cpSpaceFree(space);
}

// The count only grows, while the cell size is that of the latest call. After (0.1, 1000), a call
// with (0.1, 400) keeps 1000 and returns early; (0.1, 3000) rebuilds with 3000 cells.
static void resize_hash(cpSpace* space, cpFloat dim, int count) {
  hash_size& size = hash_sizes[space];  // {0, 0} for a space still on the tree
  int cells = count > size.cells ? count : size.cells;
  if (size.cells == cells && size.dim == dim) return;  // rebuilding would change nothing
  size = {dim, cells};
  // Replaces both indexes and moves the shapes already in the space into the new ones, so it is
  // costly in a full space.
  cpSpaceUseSpatialHash(space, dim, cells);
}

void cp53SpaceResizeStaticHash(cpSpace* space, cpFloat dim, int count) {
  resize_hash(space, dim, count);
}

void cp53SpaceResizeActiveHash(cpSpace* space, cpFloat dim, int count) {
  resize_hash(space, dim, count);
}
void cp53SpaceSetGravity(cpSpace* space, cpVect gravity) { cpSpaceSetGravity(space, gravity); }
void cp53SpaceSetUserData(cpSpace* space, void* data) { cpSpaceSetUserData(space, data); }
void* cp53SpaceGetUserData(const cpSpace* space) { return cpSpaceGetUserData(space); }
void cp53SpaceStep(cpSpace* space, cpFloat dt) { cpSpaceStep(space, dt); }
// The list is emptied when the next step begins, and removing a shape takes its pairs out at once,
// so read it before removing anything.
int cp53SpaceContactCount(const cpSpace* space) { return space->arbiters->num; }

static cpCollisionID count_entry(void*, void*, cpCollisionID id, void* data) {
  ++*(int*)data;
  return id;
}

// Rounds down rather than towards zero, or the cells on both sides of 0 would merge: with cells of
// 0.1, -0.05 falls in cell -1 and 0.25 in cell 2.
long cp53SpaceHashCell(const cpSpace* space, cpFloat v) {
  auto size = hash_sizes.find(space);
  return size == hash_sizes.end() ? 0 : (long)floor(v / size->second.dim);
}

int cp53SpaceHashBinCount(cpSpace* space, long i, long j, bool statics) {
  auto size = hash_sizes.find(space);
  if (size == hash_sizes.end()) return 0;
  // A point in the middle of the cell: the query visits that cell's bin alone, and
  // calls once for each live entry in it (no object is left out: obj is null).
  const cpFloat dim = size->second.dim;
  // Cell 3 of side 0.1 is asked at 0.35. A point on the cell's edge could round into its
  // neighbour.
  const cpVect p = cpv((i + 0.5) * dim, (j + 0.5) * dim);
  int entries = 0;
  cpSpatialIndexQuery(statics ? space->staticShapes : space->dynamicShapes, nullptr,
                      cpBBNew(p.x, p.y, p.x, p.y), count_entry, &entries);
  return entries;
}

// a and b come as the arbiter stores them, not in a handler's type order as cp53ArbiterGetShapes
// gives them, so a caller looking for one type must check both.
void cp53SpaceEachContact(const cpSpace* space, cp53ContactFunc func, void* data) {
  const cpArray* arbiters = space->arbiters;
  for (int i = 0; i < arbiters->num; i++) {
    const cpArbiter* arb = (const cpArbiter*)arbiters->arr[i];
    func((cpShape*)arb->a, (cpShape*)arb->b, data);
  }
}

namespace {
struct contact_call {
  cp53PointQueryFunc func;
  void* data;
};

void shape_contact(cpShape* other, cpContactPointSet*, void* data) {
  contact_call* call = (contact_call*)data;
  call->func(other, call->data);
}
}  // namespace

// The library first brings the shape up to date with its body's position, and never reports the
// shape as touching itself.
void cp53SpaceShapeContacts(cpSpace* space, cpShape* shape, cp53PointQueryFunc func, void* data) {
  contact_call call = {func, data};
  cpSpaceShapeQuery(space, shape, shape_contact, &call);
}

void cp53SpaceAddBody(cpSpace* space, cpBody* body) { cpSpaceAddBody(space, body); }
void cp53SpaceRemoveBody(cpSpace* space, cpBody* body) { cpSpaceRemoveBody(space, body); }
bool cp53SpaceContainsBody(cpSpace* space, cpBody* body) {
  return cpSpaceContainsBody(space, body);
}
void cp53SpaceAddShape(cpSpace* space, cpShape* shape) { cpSpaceAddShape(space, shape); }
void cp53SpaceRemoveShape(cpSpace* space, cpShape* shape) { cpSpaceRemoveShape(space, shape); }
// The same call as for moving shapes: the library chooses the index by the type of the shape's
// body, so a shape on a simulated body would go to the active one even from here.
void cp53SpaceAddStaticShape(cpSpace* space, cpShape* shape) { cpSpaceAddShape(space, shape); }
void cp53SpaceRemoveStaticShape(cpSpace* space, cpShape* shape) {
  cpSpaceRemoveShape(space, shape);
}

void cp53SpaceEachShape(cpSpace* space, cp53ShapeIteratorFunc func, void* data) {
  cpSpaceEachShape(space, func, data);
}

namespace {
struct shape_filter_call {
  cp53HashEachFunc func;
  void* data;
  bool want_static;
};

void each_shape_filtered(cpShape* shape, void* data) {
  shape_filter_call* call = (shape_filter_call*)data;
  // The same test by which the library chooses a shape's index, so the two walks below split the
  // shapes as the indexes do. Each walk still passes over every shape of the space.
  bool is_static = cpBodyGetType(cpShapeGetBody(shape)) == CP_BODY_TYPE_STATIC;
  if (is_static == call->want_static) call->func(shape, call->data);
}
}  // namespace

void cp53SpaceHashEachStatic(cpSpace* space, cp53HashEachFunc func, void* data) {
  shape_filter_call call = {func, data, true};
  cpSpaceEachShape(space, each_shape_filtered, &call);
}

void cp53SpaceHashEachActive(cpSpace* space, cp53HashEachFunc func, void* data) {
  shape_filter_call call = {func, data, false};
  cpSpaceEachShape(space, each_shape_filtered, &call);
}

void cp53SpaceEachBody(cpSpace* space, cp53BodyIteratorFunc func, void* data) {
  cpSpaceEachBody(space, func, data);
}

void cp53SpaceAddCollisionHandler(cpSpace* space, cpCollisionType a, cpCollisionType b,
                                  cpCollisionBeginFunc begin, cpCollisionPreSolveFunc pre_solve,
                                  cpCollisionPostSolveFunc post_solve,
                                  cpCollisionSeparateFunc separate, void* data) {
  cpCollisionHandler* h = cpSpaceAddCollisionHandler(space, a, b);
  // The library returns the existing handler when the pair already has one, so a second call
  // replaces only the functions it passes, but always the data.
  if (begin) h->beginFunc = begin;
  if (pre_solve) h->preSolveFunc = pre_solve;
  if (post_solve) h->postSolveFunc = post_solve;
  if (separate) h->separateFunc = separate;
  h->userData = data;
}

// The library swaps the arbiter's shapes to the handler's type order itself.
void cp53ArbiterGetShapes(const cpArbiter* arb, cpShape** a, cpShape** b) {
  cpArbiterGetShapes(arb, a, b);
}

cpBody* cp53BodyNew(cpFloat mass, cpFloat moment) {
  if (mass == INFINITY) return cpBodyNewStatic();  // an infinite mass would abort
  cpBody* body = cpBodyNew(mass, moment);
  // Without this the library's own integration would drop the force after a single step.
  cpBodySetVelocityUpdateFunc(body, held_force_velocity);
  return body;
}

void cp53BodyFree(cpBody* body) { cpBodyFree(body); }
bool cp53BodyIsStatic(const cpBody* body) {
  return cpBodyGetType((cpBody*)body) == CP_BODY_TYPE_STATIC;
}
cpFloat cp53BodyGetMass(const cpBody* body) { return cpBodyGetMass(body); }
void cp53BodySetMass(cpBody* body, cpFloat mass) { cpBodySetMass(body, mass); }
cpVect cp53BodyGetPos(const cpBody* body) { return cpBodyGetPosition(body); }
void cp53BodySetPos(cpBody* body, cpVect pos) { cpBodySetPosition(body, pos); }
cpVect cp53BodyGetVel(const cpBody* body) { return cpBodyGetVelocity(body); }
void cp53BodySetVel(cpBody* body, cpVect vel) { cpBodySetVelocity(body, vel); }
cpVect cp53BodyGetRot(const cpBody* body) { return cpBodyGetRotation(body); }
void* cp53BodyGetUserData(const cpBody* body) { return cpBodyGetUserData(body); }
void cp53BodySetUserData(cpBody* body, void* data) { cpBodySetUserData(body, data); }
cpVect cp53BodyGetForce(const cpBody* body) { return cpBodyGetForce(body); }

// Forces add up across calls as well as lasting across steps: two pushes of (1, 0) without a reset
// between them act as (2, 0).
void cp53BodyResetForces(cpBody* body) {
  cpBodySetForce(body, cpvzero);
  cpBodySetTorque(body, 0);
}

// The torque is the cross product of r and the force: a push of (0, 2) at r = (0.5, 0) adds a
// torque of 1, counterclockwise, while r = (0, 0) adds none.
void cp53BodyApplyForce(cpBody* body, cpVect force, cpVect r) {
  cpBodySetForce(body, cpvadd(cpBodyGetForce(body), force));
  cpBodySetTorque(body, cpBodyGetTorque(body) + cpvcross(r, force));
}

// Null restores the integration that keeps the force, not the library's default. A replacement
// that calls cpBodyUpdateVelocity clears the force each step.
void cp53BodySetVelocityFunc(cpBody* body, cpBodyVelocityFunc func) {
  cpBodySetVelocityUpdateFunc(body, func ? func : held_force_velocity);
}

void cp53BodySetPositionFunc(cpBody* body, cpBodyPositionFunc func) {
  cpBodySetPositionUpdateFunc(body, func ? func : cpBodyUpdatePosition);
}
void cp53BodyUpdatePosition(cpBody* body, cpFloat dt) { cpBodyUpdatePosition(body, dt); }
cpSpace* cp53BodyGetSpace(const cpBody* body) { return cpBodyGetSpace(body); }

// The offset is added into the stored vertices: (0.1, 0) with offset (0.5, 0) reads back as (0.6,
// 0). The library keeps only their convex hull, so the order and number read back may differ from
// those given. A radius of 0 keeps the corners sharp.
cpShape* cp53PolyShapeNew(cpBody* body, int count, const cpVect* verts, cpVect offset) {
  return cpPolyShapeNew(body, count, verts, cpTransformTranslate(offset), 0);
}

// During the calls of a point query the memory is only set aside; either way the caller must treat
// the shape as gone.
void cp53ShapeFree(cpShape* shape) {
  if (query_depth > 0)
    frees_after_query.push_back(shape);
  else
    cpShapeFree(shape);
}
cpBody* cp53ShapeGetBody(const cpShape* shape) { return cpShapeGetBody(shape); }
cpBB cp53ShapeGetBB(const cpShape* shape) { return cpShapeGetBB(shape); }
void cp53ShapeSetElasticity(cpShape* shape, cpFloat e) { cpShapeSetElasticity(shape, e); }
cpFloat cp53ShapeGetElasticity(const cpShape* shape) { return cpShapeGetElasticity(shape); }
void cp53ShapeSetFriction(cpShape* shape, cpFloat u) { cpShapeSetFriction(shape, u); }
cpFloat cp53ShapeGetFriction(const cpShape* shape) { return cpShapeGetFriction(shape); }
void cp53ShapeSetCollisionType(cpShape* shape, cpCollisionType type) {
  cpShapeSetCollisionType(shape, type);
}
cpCollisionType cp53ShapeGetCollisionType(const cpShape* shape) {
  return cpShapeGetCollisionType(shape);
}

// Writes both fields alike, as cp53Filter does, and keeps the group.
void cp53ShapeSetLayers(cpShape* shape, cp53Layers layers) {
  cpShapeFilter f = cpShapeGetFilter(shape);
  f.categories = f.mask = layers;
  cpShapeSetFilter(shape, f);
}

// Categories alone suffice, since the mask is set to the same bits. A shape whose layers were
// never set reports all of them.
cp53Layers cp53ShapeGetLayers(const cpShape* shape) {
  return (cp53Layers)cpShapeGetFilter(shape).categories;
}

void cp53ShapeSetGroup(cpShape* shape, cp53Group group) {
  cpShapeFilter f = cpShapeGetFilter(shape);
  f.group = group;
  cpShapeSetFilter(shape, f);
}

cp53Group cp53ShapeGetGroup(const cpShape* shape) { return cpShapeGetFilter(shape).group; }
int cp53PolyShapeGetNumVerts(const cpShape* shape) { return cpPolyShapeGetCount(shape); }
cpVect cp53PolyShapeGetVert(const cpShape* shape, int i) { return cpPolyShapeGetVert(shape, i); }

// --- Widget hit boxes ----------------------------------------------------------------

void* cp53ShapeGetUserData(const cpShape* shape) { return cpShapeGetUserData(shape); }
void cp53ShapeSetUserData(cpShape* shape, void* data) { cpShapeSetUserData(shape, data); }

