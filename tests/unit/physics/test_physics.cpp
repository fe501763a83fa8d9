// The adapter keeps the older library's meaning on the new one.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "physics/physics.h"

namespace {

cpShape* box(cpSpace* space, cpBody* body, cpVect at, double half) {
  cp53BodySetPos(body, at);
  cpVect corners[4] = {cpv(-half, -half), cpv(-half, half), cpv(half, half), cpv(half, -half)};
  cpShape* shape = cp53PolyShapeNew(body, 4, corners, cpvzero);
  if (cp53BodyIsStatic(body)) {
    cp53SpaceAddStaticShape(space, shape);
  } else {
    cp53SpaceAddBody(space, body);
    cp53SpaceAddShape(space, shape);
  }
  return shape;
}

void free_all(cpSpace* space, std::vector<cpShape*> shapes) {
  for (cpShape* shape : shapes) {
    cpBody* body = cp53ShapeGetBody(shape);
    cp53SpaceRemoveShape(space, shape);
    if (cp53SpaceContainsBody(space, body)) cp53SpaceRemoveBody(space, body);
    cp53ShapeFree(shape);
    cp53BodyFree(body);
  }
  cp53SpaceFree(space);
}

std::vector<cpCollisionType> seen;

cpBool record_order(cpArbiter* arb, cpSpace*, void*) {
  cpShape *a, *b;
  cp53ArbiterGetShapes(arb, &a, &b);
  seen.push_back(cp53ShapeGetCollisionType(a));
  seen.push_back(cp53ShapeGetCollisionType(b));
  return cpFalse;
}

TEST(Physics, HandlersSeeTheirShapesInTheRegisteredOrder) {
  for (bool wall_first : {true, false}) {
    cpSpace* space = cp53SpaceNew();
    cp53SpaceAddCollisionHandler(space, 4, 1, nullptr, record_order, nullptr, nullptr, nullptr);
    std::vector<cpShape*> shapes;
    cpShape* wall = nullptr;
    cpShape* bullet = nullptr;
    for (int i = 0; i < 2; i++) {
      if ((i == 0) == wall_first)
        shapes.push_back(wall = box(space, cp53BodyNew(INFINITY, INFINITY), cpv(0, 0), 1));
      else
        shapes.push_back(bullet = box(space, cp53BodyNew(0.1, INFINITY), cpv(1, 0), 0.1));
    }
    cp53ShapeSetCollisionType(wall, 1);
    cp53ShapeSetCollisionType(bullet, 4);
    seen.clear();
    cp53SpaceStep(space, 1.0 / 240);
    ASSERT_EQ(seen.size(), 2u) << wall_first;
    EXPECT_EQ(seen[0], 4u);
    EXPECT_EQ(seen[1], 1u);
    free_all(space, shapes);
  }
}

TEST(Physics, InfiniteMassMakesAStaticBody) {
  cpBody* wall = cp53BodyNew(INFINITY, INFINITY);
  cpBody* box = cp53BodyNew(5, INFINITY);
  EXPECT_TRUE(cp53BodyIsStatic(wall));
  EXPECT_FALSE(cp53BodyIsStatic(box));
  EXPECT_EQ(cp53BodyGetMass(box), 5);
  cp53BodyFree(wall);
  cp53BodyFree(box);
}

TEST(Physics, AForceStaysUntilReset) {
  cpSpace* space = cp53SpaceNew();
  cpBody* body = cp53BodyNew(2, INFINITY);
  std::vector<cpShape*> shapes = {box(space, body, cpv(0, 0), 0.1)};
  cp53BodyApplyForce(body, cpv(4, 0), cpvzero);
  cp53BodyApplyForce(body, cpv(0, 2), cpvzero);  // forces add up
  for (int i = 0; i < 3; i++) cp53SpaceStep(space, 0.5);
  EXPECT_DOUBLE_EQ(cp53BodyGetVel(body).x, 3);
  EXPECT_DOUBLE_EQ(cp53BodyGetVel(body).y, 1.5);
  cp53BodyResetForces(body);
  cp53SpaceStep(space, 0.5);
  EXPECT_DOUBLE_EQ(cp53BodyGetVel(body).x, 3);
  free_all(space, shapes);
}

// The held force is the library's own integration without the clearing: a body moved by
// it ends exactly where a plain body ends whose force is put back before every step.
TEST(Physics, HeldForceIntegratesAsTheLibraryDoes) {
  cpSpace* space = cp53SpaceNew();
  cp53SpaceSetGravity(space, cpv(0.3, -9.8));
  cpSpaceSetDamping(space, 0.9);
  cpBody* held = cp53BodyNew(3, 7);
  cpBody* plain = cpBodyNew(3, 7);
  std::vector<cpShape*> shapes = {box(space, held, cpv(0, 0), 0.1),
                                  box(space, plain, cpv(5, 0), 0.1)};
  cpBodySetVelocityUpdateFunc(plain, cpBodyUpdateVelocity);
  cp53BodySetVel(held, cpv(1, 2));
  cp53BodySetVel(plain, cpv(1, 2));
  cp53BodyApplyForce(held, cpv(4, -1), cpv(0, 0.5));  // a torque too
  for (int i = 0; i < 7; i++) {
    cpBodySetForce(plain, cpv(4, -1));
    cpBodySetTorque(plain, cpvcross(cpv(0, 0.5), cpv(4, -1)));
    cp53SpaceStep(space, 1.0 / 240);
  }
  EXPECT_EQ(cp53BodyGetVel(held).x, cp53BodyGetVel(plain).x);
  EXPECT_EQ(cp53BodyGetVel(held).y, cp53BodyGetVel(plain).y);
  EXPECT_EQ(cpBodyGetAngularVelocity(held), cpBodyGetAngularVelocity(plain));
  EXPECT_NE(cpBodyGetAngularVelocity(held), 0);
  EXPECT_EQ(cp53BodyGetForce(held).x, 4);  // still held after the steps
  free_all(space, shapes);
}

TEST(Physics, LayersAndGroupsDecideWhoCollides) {
  struct {
    cp53Layers a, b;
    cp53Group ga, gb;
    bool collide;
  } cases[] = {
      {47, 15, 0, 0, true},    // player and bullet
      {15, 32, 0, 0, false},   // bullet and separator: no common layer
      {15, 1, 1, 1, false},    // immaterial bullet and wall: same group
      {15, 15, 1, 1, false},   // two immaterial bullets
      {15, 47, 1, 0, true},    // immaterial bullet and player
      {15, 15, 0, 0, true},
  };
  for (auto& c : cases) {
    cpSpace* space = cp53SpaceNew();
    cpShape* a = box(space, cp53BodyNew(1, INFINITY), cpv(0, 0), 0.1);
    cpShape* b = box(space, cp53BodyNew(1, INFINITY), cpv(0.21, 0), 0.1);
    cp53BodySetVel(cp53ShapeGetBody(b), cpv(-1, 0));
    cp53ShapeSetLayers(a, c.a);
    cp53ShapeSetGroup(a, c.ga);
    cp53ShapeSetLayers(b, c.b);
    cp53ShapeSetGroup(b, c.gb);
    EXPECT_EQ(cp53ShapeGetLayers(a), c.a);
    EXPECT_EQ(cp53ShapeGetGroup(b), c.gb);
    for (int i = 0; i < 10; i++) cp53SpaceStep(space, 1.0 / 240);
    bool stopped = cp53BodyGetVel(cp53ShapeGetBody(b)).x > -0.9;
    EXPECT_EQ(stopped, c.collide) << c.a << " " << c.b << " " << c.ga << " " << c.gb;
    free_all(space, {a, b});
  }
}

// The pairs the adapter hands out are those the library's own narrow phase finds touching
// among the shapes that may collide, boxes scattered at random over many seeds.
TEST(Physics, EachContactGivesThePairsTheLibraryFindsTouching) {
  for (unsigned seed = 1; seed <= 40; seed++) {
    srandom(seed);
    auto uniform = [] { return random() / 2147483648.0; };
    cpSpace* space = cp53SpaceNew();
    cp53SpaceResizeActiveHash(space, 0.1, 200);
    std::vector<cpShape*> shapes;
    for (int i = 0; i < 60; i++) {
      bool fixed = i % 10 == 0;
      cpBody* body = cp53BodyNew(fixed ? INFINITY : 0.1, INFINITY);
      shapes.push_back(box(space, body, cpv(uniform(), uniform()), 0.02 + 0.06 * uniform()));
      cp53BodySetVel(body, cpv(uniform() - 0.5, uniform() - 0.5));
    }
    for (int i = 0; i < 1 + (int)(seed % 5); i++) cp53SpaceStep(space, 1.0 / 240);
    std::vector<std::pair<cpShape*, cpShape*>> given;
    cp53SpaceEachContact(
        space,
        [](cpShape* a, cpShape* b, void* data) {
          ((std::vector<std::pair<cpShape*, cpShape*>>*)data)->push_back(std::minmax(a, b));
        },
        &given);
    std::vector<std::pair<cpShape*, cpShape*>> touching;
    for (size_t i = 0; i < shapes.size(); i++)
      for (size_t j = i + 1; j < shapes.size(); j++) {
        cpShape *a = shapes[i], *b = shapes[j];
        if (cp53BodyIsStatic(cp53ShapeGetBody(a)) && cp53BodyIsStatic(cp53ShapeGetBody(b)))
          continue;
        if (cpShapesCollide(a, b).count > 0) touching.push_back(std::minmax(a, b));
      }
    std::sort(given.begin(), given.end());
    std::sort(touching.begin(), touching.end());
    EXPECT_EQ((int)given.size(), cp53SpaceContactCount(space)) << seed;
    EXPECT_EQ(given, touching) << seed;
    EXPECT_GT(touching.size(), 0u) << seed;
    free_all(space, shapes);
  }
}

// The bins read are the library's: on a hash so large that the cells of the shapes share no
// bin, each cell's bin holds the shapes whose bounding boxes, as the library keeps them,
// cover the cell, static and moving apart; on a hash of few bins, cells far from every
// shape share the bins of the shapes' cells.
TEST(Physics, HashBinsHoldTheShapesOnTheirCells) {
  for (int cells : {1000000, 7}) {
    srandom(3);
    auto uniform = [] { return random() / 2147483648.0; };
    cpSpace* space = cp53SpaceNew();
    cp53SpaceResizeActiveHash(space, 0.1, cells);
    std::vector<cpShape*> shapes;
    for (int i = 0; i < 30; i++) {
      cpBody* body = cp53BodyNew(i % 3 ? 0.1 : INFINITY, INFINITY);
      // Cells of positive coordinates only: the library's hash gives (-i, -j) the bin of
      // (i, j) for some.
      cpVect at = cpv(0.15 + 0.7 * uniform(), 0.15 + 0.7 * uniform());
      shapes.push_back(box(space, body, at, 0.01 + 0.1 * uniform()));
      cp53BodySetVel(body, cpv(uniform() - 0.5, uniform() - 0.5));
    }
    cp53SpaceStep(space, 1.0 / 240);  // the moving shapes indexed where the step left them
    long shared = 0;
    for (long i = 0; i < 20; i++)
      for (long j = 0; j < 20; j++)
        for (bool statics : {true, false}) {
          int covering = 0;
          for (cpShape* shape : shapes) {
            if (cp53BodyIsStatic(cp53ShapeGetBody(shape)) != statics) continue;
            const cpBB bb = cp53ShapeGetBB(shape);
            covering += cp53SpaceHashCell(space, bb.l) <= i && i <= cp53SpaceHashCell(space, bb.r) &&
                        cp53SpaceHashCell(space, bb.b) <= j && j <= cp53SpaceHashCell(space, bb.t);
          }
          const int bin = cp53SpaceHashBinCount(space, i, j, statics);
          if (cells == 1000000) {
            EXPECT_EQ(bin, covering) << i << ", " << j;
          } else {
            EXPECT_GE(bin, covering) << i << ", " << j;
          }
          shared += bin - covering;
        }
    EXPECT_EQ(shared > 0, cells == 7);
    free_all(space, shapes);
  }
}

}  // namespace
