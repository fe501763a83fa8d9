/*
 * Runs callbacks over the shapes under a point or over the static shapes, and builds the boxes for
 * widget hits. Chipmunk's iterators pass each shape to a small local function, with its state
 * behind an untyped data pointer. The point query calls back after its search has ended, the
 * static walk during it.
 */
#include "game/physics.h"

#include <vector>

cpShapeFilter cp53Filter(cp53Group group, cp53Layers layers) {
  // The layers serve as both categories and mask, which makes the test symmetric: layers 6 and 3
  // share bit 2 and pass.
  return cpShapeFilterNew(group, layers, layers);
}

namespace {
void gather_hit(cpShape* shape, cpVect, cpFloat, cpVect, void* data) {
  ((std::vector<cpShape*>*)data)->push_back(shape);
}

struct still_there {
  cpShape* wanted;
  bool found;
};

// Compares addresses only: the shape may have been freed.
void look_for_shape(cpShape* shape, void* data) {
  still_there* look = (still_there*)data;
  if (shape == look->wanted) look->found = true;
}
}  // namespace

void cp53SpacePointQuery(cpSpace* space, cpVect point, cp53Layers layers, cp53Group group,
                         cp53PointQueryFunc func, void* data) {
  if (!space) return;
  cpShapeFilter filter = cp53Filter(group, layers);
  std::vector<cpShape*> hits;
  cpSpacePointQuery(space, point, 0, filter, gather_hit, &hits);
  for (size_t i = 0; i < hits.size(); i++) {
    // The first hit needs no check, as no callback has run yet. Later ones are sought by address
    // before being read; a distance of 0 or more means the point is not inside.
    if (i > 0) {
      still_there look = {hits[i], false};
      cpSpaceEachShape(space, look_for_shape, &look);
      if (!look.found || cpShapePointQuery(hits[i], point, NULL) >= 0) continue;
    }
    func(hits[i], data);
  }
}

// --- Widget hit boxes ----------------------------------------------------------------

cpBody* cp53HitBodyNew() {
  return cpBodyNewStatic();
}

cpShape* cp53HitBoxNew(cpBody* body, const cpVect verts[4], cpVect offset) {
  cpVect ccw[4];
  // The raw constructor computes no hull, so the winding must already be right here.
  for (int i = 0; i < 4; i++) ccw[i] = cpvadd(verts[3 - i], offset);
  return cpPolyShapeNewRaw(body, 4, ccw, 0);
}

cpVect cp53HitBoxVert(const cpShape* shape, int i) {
  return cpPolyShapeGetVert(shape, 3 - i);
}

void cp53HitBoxAdd(cpSpace* space, cpShape* shape) {
  cpSpaceAddShape(space, shape);
}

void cp53HitBoxRemove(cpSpace* space, cpShape* shape) {
  // The shape is taken out of the space but not freed.
  cpSpaceRemoveShape(space, shape);
}

namespace {
struct each_hit_box {
  cp53HashEachFunc func;
  void* data;
};

void call_if_static(cpShape* shape, void* data) {
  each_hit_box* each = (each_hit_box*)data;
  if (cpBodyGetType(cpShapeGetBody(shape)) == CP_BODY_TYPE_STATIC) each->func(shape, each->data);
}
}  // namespace

void cp53SpaceEachHitBox(cpSpace* space, cp53HashEachFunc func, void* data) {
  each_hit_box each = {func, data};
  // The space is locked during this walk, so func must not add or remove shapes.
  cpSpaceEachShape(space, call_if_static, &each);
}
