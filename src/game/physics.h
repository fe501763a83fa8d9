// The one place that speaks Chipmunk 7: the rest of the game calls the older interface
// it was written for through these cp53 helpers, so each difference is handled here.
#ifndef VELL_PHYSICS_H
#define VELL_PHYSICS_H

#include <stdint.h>

#include <chipmunk/chipmunk.h>

// Layers and groups: a shape collides with another when they share a layer bit and
// are not in the same non-zero group.
typedef unsigned int cp53Layers;
typedef uintptr_t cp53Group;
const cp53Layers CP53_ALL_LAYERS = ~(cp53Layers)0;
cpShapeFilter cp53Filter(cp53Group group, cp53Layers layers);

// The point query as it was: every shape under the point that passes the layer and
// group test receives func(shape, data). 7 locks the space while it queries and aborts
// on any change to a locked space, so the hits are gathered first and func runs after
// the query, when it may add and remove shapes; a hit that an earlier call removed, or
// moved off the point, is skipped.
typedef void (*cp53PointQueryFunc)(cpShape* shape, void* data);
void cp53SpacePointQuery(cpSpace* space, cpVect point, cp53Layers layers, cp53Group group,
                         cp53PointQueryFunc func, void* data);

// --- Widget hit boxes ----------------------------------------------------------------
// A widget container hangs its boxes on a body of its own that never joins the space:
// 5.3's body of infinite mass, which 7 refuses; a static body at the origin stands in,
// so box vertices are positions in UI units.
cpBody* cp53HitBodyNew();
// A four-corner box given clockwise with y up, as 5.3 wanted, moved by offset. 7 wants
// the opposite winding, so the corners are stored reversed; cp53HitBoxVert reads them
// back in the order given.
cpShape* cp53HitBoxNew(cpBody* body, const cpVect verts[4], cpVect offset);
cpVect cp53HitBoxVert(const cpShape* shape, int i);
// 5.3's cpSpaceAddStaticShape and cpSpaceRemoveStaticShape for the boxes above.
void cp53HitBoxAdd(cpSpace* space, cpShape* shape);
void cp53HitBoxRemove(cpSpace* space, cpShape* shape);
// 5.3's cpSpaceHashEach over the static shapes, with its untyped callback.
typedef void (*cp53HashEachFunc)(void* shape, void* data);
void cp53SpaceEachHitBox(cpSpace* space, cp53HashEachFunc func, void* data);

#endif
