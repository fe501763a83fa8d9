// The one place that speaks Chipmunk 7: the rest of the game calls the older interface
// it was written for through these cp53 helpers, so each difference is handled here.
// Other files include this header for the library's types and inline vector helpers only.
//
// Where 7 differs from the older library, and what the helpers do about it:
// - it clears a body's force after each step: simulated bodies keep theirs (cp53BodyNew);
// - a dynamic body cannot have infinite mass: that mass makes a static body instead;
// - a space aborts on any change while it steps or queries: the point query hands out
//   its hits after the query (the game removes bullets only between steps);
// - layers and groups became shape filters (cp53Filter and the layer and group setters);
// - queries, iterators and handlers take new signatures, wrapped here one by one;
// - a new space is indexed by a bounding-box tree, and its spatial hash has one cell size
//   and one count for both indexes (cp53SpaceResizeStaticHash);
// - Debian's build prints a banner line on standard output when the first space is made.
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
// moved off the point, is skipped. Shapes freed during the calls are freed when the
// query ends.
typedef void (*cp53PointQueryFunc)(cpShape* shape, void* data);
void cp53SpacePointQuery(cpSpace* space, cpVect point, cp53Layers layers, cp53Group group,
                         cp53PointQueryFunc func, void* data);
// Every shape whose bounding box meets bb (touching counts) and that passes the layer
// and group test receives func(shape, data), during the query: func must not add or
// remove anything.
void cp53SpaceBBQuery(cpSpace* space, cpBB bb, cp53Layers layers, cp53Group group,
                      cp53PointQueryFunc func, void* data);

// Spaces. Freeing a space leaves its bodies and shapes to their owner, as it always did.
cpSpace* cp53SpaceNew();
void cp53SpaceFree(cpSpace* space);
// The older library kept a static and an active spatial hash, each sized on its own; 7
// indexes a new space with a bounding-box tree, and its spatial hash takes one cell size
// and one cell count for both. Each call switches the space to that hash with the cell
// size given and the larger count asked for by either call so far.
void cp53SpaceResizeStaticHash(cpSpace* space, cpFloat dim, int count);
void cp53SpaceResizeActiveHash(cpSpace* space, cpFloat dim, int count);
void cp53SpaceSetGravity(cpSpace* space, cpVect gravity);
void cp53SpaceSetUserData(cpSpace* space, void* data);
void* cp53SpaceGetUserData(const cpSpace* space);
void cp53SpaceStep(cpSpace* space, cpFloat dt);
// The pairs of shapes in contact that the last step solved: each is solved again, at
// every iteration of every step, while the two touch.
int cp53SpaceContactCount(const cpSpace* space);
// The entries in the spatial hash's bin for cell (column i, row j), in the index of shapes
// on static bodies or in the index of the others: every entry there is visited, at every
// step, by each moving shape that covers the cell, and cells whose coordinates hash alike
// share one bin. 0 for a space on the tree.
int cp53SpaceHashBinCount(cpSpace* space, long i, long j, bool statics);
// The cell of the spatial hash that a coordinate falls in, as the hash floors it.
long cp53SpaceHashCell(const cpSpace* space, cpFloat v);
// Each of those pairs, in the order the step solved them: func(a, b, data). func must not
// add or remove anything.
typedef void (*cp53ContactFunc)(cpShape* a, cpShape* b, void* data);
void cp53SpaceEachContact(const cpSpace* space, cp53ContactFunc func, void* data);
// Every shape of the space that shape, already in it, is in contact with where it stands,
// found as a step finds its pairs (both indexes, the layer and group test, the library's
// own collision test): func(other, data), during the query, which must not add or remove
// anything. Before any body moves, these are the pairs the next step will solve.
void cp53SpaceShapeContacts(cpSpace* space, cpShape* shape, cp53PointQueryFunc func, void* data);
void cp53SpaceAddBody(cpSpace* space, cpBody* body);
void cp53SpaceRemoveBody(cpSpace* space, cpBody* body);
bool cp53SpaceContainsBody(cpSpace* space, cpBody* body);
void cp53SpaceAddShape(cpSpace* space, cpShape* shape);
void cp53SpaceRemoveShape(cpSpace* space, cpShape* shape);
// Static shapes hang on a static body (see cp53BodyNew) that is never added itself.
void cp53SpaceAddStaticShape(cpSpace* space, cpShape* shape);
void cp53SpaceRemoveStaticShape(cpSpace* space, cpShape* shape);

// Every shape of the space, moving and static; func must not add or remove anything.
typedef void (*cp53ShapeIteratorFunc)(cpShape* shape, void* data);
void cp53SpaceEachShape(cpSpace* space, cp53ShapeIteratorFunc func, void* data);
// cpSpaceHashEach over the static-shape hash and over the active-shape hash, as they
// were: shapes on static bodies, and all the others, each given as an untyped pointer.
typedef void (*cp53HashEachFunc)(void* shape, void* data);
void cp53SpaceHashEachStatic(cpSpace* space, cp53HashEachFunc func, void* data);
void cp53SpaceHashEachActive(cpSpace* space, cp53HashEachFunc func, void* data);
typedef void (*cp53BodyIteratorFunc)(cpBody* body, void* data);
void cp53SpaceEachBody(cpSpace* space, cp53BodyIteratorFunc func, void* data);

// Collision handlers for the pair of types (a, b): a null function keeps the library's
// default. The handler sees the shapes in this order (cp53ArbiterGetShapes), whichever
// of the two shapes the library found first; a pre-solve result of false ignores the
// contact for this step.
void cp53SpaceAddCollisionHandler(cpSpace* space, cpCollisionType a, cpCollisionType b,
                                  cpCollisionBeginFunc begin, cpCollisionPreSolveFunc pre_solve,
                                  cpCollisionPostSolveFunc post_solve,
                                  cpCollisionSeparateFunc separate, void* data);
void cp53ArbiterGetShapes(const cpArbiter* arb, cpShape** a, cpShape** b);

// Bodies. Infinite mass makes a static body (it cannot be simulated); any other mass a
// simulated one, whose force stays applied until cp53BodyResetForces, through every
// step, as the older library kept it.
cpBody* cp53BodyNew(cpFloat mass, cpFloat moment);
void cp53BodyFree(cpBody* body);
bool cp53BodyIsStatic(const cpBody* body);
cpFloat cp53BodyGetMass(const cpBody* body);
void cp53BodySetMass(cpBody* body, cpFloat mass);
cpVect cp53BodyGetPos(const cpBody* body);
void cp53BodySetPos(cpBody* body, cpVect pos);
cpVect cp53BodyGetVel(const cpBody* body);
void cp53BodySetVel(cpBody* body, cpVect vel);
cpVect cp53BodyGetRot(const cpBody* body);  // (cos, sin) of the angle
void* cp53BodyGetUserData(const cpBody* body);
void cp53BodySetUserData(cpBody* body, void* data);
cpVect cp53BodyGetForce(const cpBody* body);
void cp53BodyResetForces(cpBody* body);
// r is the point of application relative to the body's position, in world orientation.
void cp53BodyApplyForce(cpBody* body, cpVect force, cpVect r);
// Replaces the velocity integration; null restores the default one.
void cp53BodySetVelocityFunc(cpBody* body, cpBodyVelocityFunc func);
// Replaces the position integration, which each step runs before it indexes the shapes
// anew; null restores the default one, cp53BodyUpdatePosition.
void cp53BodySetPositionFunc(cpBody* body, cpBodyPositionFunc func);
void cp53BodyUpdatePosition(cpBody* body, cpFloat dt);
cpSpace* cp53BodyGetSpace(const cpBody* body);  // null when it is in none

// Shapes. verts are relative to the body, moved by offset.
cpShape* cp53PolyShapeNew(cpBody* body, int count, const cpVect* verts, cpVect offset);
void cp53ShapeFree(cpShape* shape);
cpBody* cp53ShapeGetBody(const cpShape* shape);
cpBB cp53ShapeGetBB(const cpShape* shape);
void cp53ShapeSetElasticity(cpShape* shape, cpFloat e);
cpFloat cp53ShapeGetElasticity(const cpShape* shape);
void cp53ShapeSetFriction(cpShape* shape, cpFloat u);
cpFloat cp53ShapeGetFriction(const cpShape* shape);
void cp53ShapeSetCollisionType(cpShape* shape, cpCollisionType type);
cpCollisionType cp53ShapeGetCollisionType(const cpShape* shape);
void cp53ShapeSetLayers(cpShape* shape, cp53Layers layers);
cp53Layers cp53ShapeGetLayers(const cpShape* shape);
void cp53ShapeSetGroup(cpShape* shape, cp53Group group);
cp53Group cp53ShapeGetGroup(const cpShape* shape);
int cp53PolyShapeGetNumVerts(const cpShape* shape);
cpVect cp53PolyShapeGetVert(const cpShape* shape, int i);  // relative to the body

// --- Widget hit boxes ----------------------------------------------------------------
// A widget's hit box carries the widget as its user data.
void* cp53ShapeGetUserData(const cpShape* shape);
void cp53ShapeSetUserData(cpShape* shape, void* data);

#endif
