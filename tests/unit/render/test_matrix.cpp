// The emulated matrix stacks of the GLSL back end, without a GL context: with no program
// current, every operation stays in memory.
#include <gtest/gtest.h>
#include <string.h>

#include "render/glstate.h"
#include "render/matrix.h"
#include "render/shaders.h"
#include "shell/shell.h"

// Drives the emulated matrix stacks through the tq calls and reads the results straight out of
// glemu::ctx. The fixture resets both stacks before each test, so a test begins at depth 0 with
// identity matrices and the modelview stack current. An operation changes the top of whichever
// stack tqMatrixMode last chose. Numeric results are checked by sending a point through the top
// matrix with apply and expect_point, and matrices that must stay untouched are compared byte by
// byte.
struct vec4 {
  float x, y, z, w;
};

// The matrix is column-major: row r of column c is m[4 * c + r], so a translation sits in m[12] to
// m[14]. There is no division by w, which lets the callers check w itself.
static vec4 apply(const float* m, float x, float y, float z) {
  return {m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
          m[2] * x + m[6] * y + m[10] * z + m[14], m[3] * x + m[7] * y + m[11] * z + m[15]};
}

static void expect_point(vec4 got, float x, float y, float z, float w = 1) {
  EXPECT_NEAR(got.x, x, 1e-6);
  EXPECT_NEAR(got.y, y, 1e-6);
  EXPECT_NEAR(got.z, z, 1e-6);
  EXPECT_NEAR(got.w, w, 1e-6);
}

class EmulatedStack : public ::testing::Test {
 protected:
  void SetUp() override {
    gl2 = true;
    p = &p_dummy;
    tqMatrixInit();
  }
  // Only the flag is put back. p stays on the dummy, and the stacks keep their contents until the
  // next SetUp.
  void TearDown() override { gl2 = false; }

  // The pointer belongs to the slot on top at the moment of the call, so it must be fetched again
  // after a push or pop; a test that needs old values copies them out.
  static const float* modelview() { return glemu::ctx->modelview.top->m; }
  static const float* projection() { return glemu::ctx->projection.top->m; }
  static bool same(const float* a, const float* b) { return memcmp(a, b, 16 * sizeof(float)) == 0; }
};

TEST_F(EmulatedStack, PushAndPopStopAtTheEnds) {
  for (int i = 0; i < 9; i++) tqPushMatrix();
  EXPECT_EQ(glemu::ctx->modelview.depth, 9);
  tqTranslatef(1, 2, 3);
  float top[16];
  memcpy(top, modelview(), sizeof top);
  // Nine pushes have taken the depth from 0 to 9, the last of ten slots. A tenth must change
  // neither the depth nor the matrix on top.
  tqPushMatrix();
  EXPECT_EQ(glemu::ctx->modelview.depth, 9);
  EXPECT_TRUE(same(modelview(), top));
  EXPECT_EQ(glemu::ctx->modelview.top, &glemu::ctx->modelview.stack[9]);

  for (int i = 0; i < 9; i++) tqPopMatrix();
  EXPECT_EQ(glemu::ctx->modelview.depth, 0);
  EXPECT_TRUE(same(modelview(), Identity)) << "the translation was made above the bottom";
  tqPopMatrix();
  EXPECT_EQ(glemu::ctx->modelview.depth, 0);
  EXPECT_EQ(glemu::ctx->projection.depth, 0);
}

TEST_F(EmulatedStack, PushCopiesTheTopAndPopRestoresIt) {
  tqTranslatef(1, 0, 0);
  tqPushMatrix();
  EXPECT_TRUE(same(glemu::ctx->modelview.stack[0].m, glemu::ctx->modelview.stack[1].m));
  tqScalef(2, 2, 2);
  // The scale, called last, acts first: (1, 1, 0) becomes (2, 2, 0), then moves to (3, 2, 0).
  // After the pop only the translation is left, giving (2, 1, 0).
  expect_point(apply(modelview(), 1, 1, 0), 3, 2, 0);
  tqPopMatrix();
  expect_point(apply(modelview(), 1, 1, 0), 2, 1, 0);
}

TEST_F(EmulatedStack, ModesSelectOnlyTheirStack) {
  tqMatrixMode(GL_TEXTURE);
  EXPECT_EQ(glemu::ctx->current, &glemu::ctx->modelview);
  EXPECT_EQ(glemu::ctx->mode, (GLenum)GL_MODELVIEW);

  tqTranslatef(1, 0, 0);
  tqMatrixMode(GL_PROJECTION);
  EXPECT_EQ(glemu::ctx->mode, (GLenum)GL_PROJECTION);
  tqScalef(3, 3, 3);
  tqLoadIdentity();
  EXPECT_TRUE(same(projection(), Identity));
  expect_point(apply(modelview(), 0, 0, 0), 1, 0, 0);

  // Asked again with the projection current, to show that an unsupported mode keeps the current
  // stack and does not fall back to the modelview.
  tqMatrixMode(GL_TEXTURE);
  EXPECT_EQ(glemu::ctx->current, &glemu::ctx->projection);
  tqMatrixMode(GL_MODELVIEW);
  EXPECT_EQ(glemu::ctx->current, &glemu::ctx->modelview);
}

TEST_F(EmulatedStack, DegenerateProjectionsChangeNothing) {
  tqTranslatef(1, 2, 3);
  float before[16];
  memcpy(before, modelview(), sizeof before);
  const float cases[][6] = {
      {0, 0, -1, 1, -1, 5},  // ortho: left = right
      {-1, 1, 2, 2, -1, 5},  // ortho: bottom = top
      {-1, 1, -1, 1, 3, 3},  // ortho: near = far
  };
  for (auto& c : cases) tqOrtho(c[0], c[1], c[2], c[3], c[4], c[5]);
  // Besides equal bounds, a frustum is refused when near or far is not positive. A refused one
  // must not set the perspective mark either.
  const float frustums[][6] = {
      {-1, 1, -1, 1, 0, 5},  {-1, 1, -1, 1, -1, 5}, {-1, 1, -1, 1, 1, 0},
      {-1, 1, -1, 1, 2, 2},  {1, 1, -1, 1, 1, 5},   {-1, 1, 1, 1, 1, 5},
  };
  for (auto& c : frustums) tqFrustumf(c[0], c[1], c[2], c[3], c[4], c[5]);
  EXPECT_TRUE(same(modelview(), before));
  EXPECT_FALSE(glemu::ctx->modelview.top->perspective);
}

TEST_F(EmulatedStack, Rotations) {
  // Angles are in degrees and turn right-handed. An axis along one coordinate counts even at
  // length 0.000001, while an oblique one of about 0.000014 leaves the matrix alone.
  const struct {
    float angle, x, y, z;
    vec4 in, out;
  } cases[] = {
      {90, 0, 0, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {90, 0, 0, -1, {1, 0, 0, 1}, {0, -1, 0, 1}},
      {90, 0, 0, 5, {1, 0, 0, 1}, {0, 1, 0, 1}},          // the length plays no part
      {30, 0, 0, 0.000001f, {1, 0, 0, 1}, {0.8660254f, 0.5f, 0, 1}},
      {90, 0, 1, 0, {0, 0, 1, 1}, {1, 0, 0, 1}},
      {90, 0, -1, 0, {0, 0, 1, 1}, {-1, 0, 0, 1}},
      {90, 1, 0, 0, {0, 1, 0, 1}, {0, 0, 1, 1}},
      {90, -1, 0, 0, {0, 1, 0, 1}, {0, 0, -1, 1}},
      {120, 1, 1, 1, {1, 0, 0, 1}, {0, 1, 0, 1}},         // about the diagonal: x to y
      {30, 0.00001f, 0.00001f, 0, {1, 0, 0, 1}, {1, 0, 0, 1}},  // axis too short
      {0, 0, 0, 1, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {45, 0, 0, 0, {1, 0, 0, 1}, {1, 0, 0, 1}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "rotate " << c.angle << " about " << c.x << ", " << c.y
                                    << ", " << c.z);
    tqLoadIdentity();
    tqRotatef(c.angle, c.x, c.y, c.z);
    expect_point(apply(modelview(), c.in.x, c.in.y, c.in.z), c.out.x, c.out.y, c.out.z);
  }
}

TEST_F(EmulatedStack, ProductsPostMultiply) {
  tqTranslatef(1, 2, 0);
  tqRotatef(90, 0, 0, 1);
  tqScalef(2, 1, 1);
  // Read from the last call back: (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved
  // to (1, 4, 0).
  expect_point(apply(modelview(), 1, 0, 0), 1, 4, 0);
}

TEST_F(EmulatedStack, PerspectiveMarkOutlivesLoadIdentity) {
  tqFrustumf(-1, 1, -1, 1, 1, 5);
  EXPECT_TRUE(glemu::ctx->modelview.top->perspective);
  tqRotatef(90, 0, 0, 1);
  // The full product keeps the frustum's last row; the affine one would force 0, 0, 0, 1.
  const float* m = modelview();
  EXPECT_FLOAT_EQ(m[3], 0);
  EXPECT_FLOAT_EQ(m[7], 0);
  EXPECT_FLOAT_EQ(m[11], -1);
  EXPECT_FLOAT_EQ(m[15], 0);
  expect_point(apply(m, 1, 0, -1), 0, 1, -1, 1);  // the near plane, turned

  tqPushMatrix();
  EXPECT_TRUE(glemu::ctx->modelview.top->perspective);
  // The mark goes with the slot, not with its values: a push copies it, and loading the identity
  // leaves it set. Here only tqMatrixInit clears it.
  tqLoadIdentity();
  EXPECT_TRUE(glemu::ctx->modelview.top->perspective);
  EXPECT_TRUE(same(modelview(), Identity));
  tqMatrixInit();
  EXPECT_FALSE(glemu::ctx->modelview.top->perspective);
}

TEST_F(EmulatedStack, GoOrthoMakesUIUnits) {
  aspect = 0.75;
  tqTranslatef(5, 0, 0);
  goOrtho();
  EXPECT_EQ(glemu::ctx->mode, (GLenum)GL_MODELVIEW);
  expect_point(apply(modelview(), 0, 0, 0), 5, 0, 0);  // left for the caller
  // An aspect of 0.75 gives a half-width of 1 / 0.75 = 4/3 for a half-height of 1. Depth runs from
  // z = 1 to z = -5, so z = 0 lands at -2/3.
  expect_point(apply(projection(), 4.0f / 3, 1, 0), 1, 1, -2.0f / 3);
  expect_point(apply(projection(), -4.0f / 3, -1, -5), -1, -1, 1);
}

TEST_F(EmulatedStack, OrthoTextSpansWholePixelsAboutTheCentre) {
  // The odd width shows the rounding: half of 1025 is 512.5, yet 512 must still map to exactly 1,
  // where an unrounded half would give about 0.999.
  for (int width : {1024, 1025}) {
    SCOPED_TRACE(width);
    surfacew = width;
    surfaceh = 768;
    orthoText();
    EXPECT_EQ(glemu::ctx->mode, (GLenum)GL_MODELVIEW);
    expect_point(apply(projection(), 512, 384, 0), 1, 1, -2.0f / 3);
    expect_point(apply(projection(), -512, -384, 0), -1, -1, -2.0f / 3);
  }
}

TEST_F(EmulatedStack, FetchSkipsNullTargets) {
  tqMatrixMode(GL_PROJECTION);
  // Scaling the projection alone tells the two targets apart: 2 can come only from it, the
  // identity only from the modelview.
  tqScalef(2, 2, 2);
  float pr[16], mv[16];
  tqMatrixFetch(pr, nullptr, nullptr);
  EXPECT_FLOAT_EQ(pr[0], 2);
  tqMatrixFetch(nullptr, mv, nullptr);
  EXPECT_TRUE(same(mv, Identity));
}
