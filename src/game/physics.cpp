#include "game/physics.h"

cpShapeFilter cp53Filter(cp53Group group, cp53Layers layers) {
  return cpShapeFilterNew(group, layers, layers);
}

namespace {
struct point_query_call {
  cp53PointQueryFunc func;
  void* data;
};

void point_query_trampoline(cpShape* shape, cpVect, cpFloat, cpVect, void* data) {
  point_query_call* call = (point_query_call*)data;
  call->func(shape, call->data);
}
}  // namespace

void cp53SpacePointQuery(cpSpace* space, cpVect point, cp53Layers layers, cp53Group group,
                         cp53PointQueryFunc func, void* data) {
  if (!space) return;
  point_query_call call = {func, data};
  cpSpacePointQuery(space, point, 0, cp53Filter(group, layers), point_query_trampoline, &call);
}
