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
// group test receives func(shape, data).
typedef void (*cp53PointQueryFunc)(cpShape* shape, void* data);
void cp53SpacePointQuery(cpSpace* space, cpVect point, cp53Layers layers, cp53Group group,
                         cp53PointQueryFunc func, void* data);

#endif
