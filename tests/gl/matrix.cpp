// The matrix calls on both back ends: the projections, the pixel-to-UI mapping, the
// emulated stacks against OpenGL's own, and the upload to the current program.
#include <gtest/gtest.h>
#include <math.h>

#include "render/glstate.h"
#include "render/matrix.h"
#include "render/shaders.h"
#include "shell/shell.h"
#include "gl/support/gl_programs.h"
#include "gl/support/gl_trace.h"
#include "gl/support/gl_window.h"

// Checks the matrix calls by where they send points and by the numbers they leave, on fixed
// function and on GLSL. The flag gl2 chooses the back end, so it must be set before a sequence of
// tq calls begins; tqMatrixFetch then reads that back end's matrices. apply multiplies such a
// column-major matrix by the point x, y, z, 1. One suite repeats its mapping tests on each back
// end, the other compares the two directly and reads back the matrix given to a shader program.
static void apply(const float* m, float x, float y, float z, float* out) {
  for (int r = 0; r < 4; r++) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
}

class MatrixBothBackEnds : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() { gltest::open_window(1024, 768); }
  void SetUp() override {
    gltest::reset_state();
    gl2 = GetParam();
  }
  void TearDown() override {
    gl2 = false;
    // OrthoTextSpansWholePixels changes this width without resizing the window.
    surfacew = 1024;
  }
};

TEST_P(MatrixBothBackEnds, GoOrthoMapsUIUnitsToTheWindow) {
  ASSERT_DOUBLE_EQ(aspect, 0.75);
  goOrtho();
  float projection[16], ndc[4];
  tqMatrixFetch(projection, nullptr, nullptr);
  // With an aspect of 768 / 1024 = 0.75, the right edge is at 1 / 0.75 = 4/3 and the top at 1. A w
  // of 1 shows that the projection is parallel.
  apply(projection, 4.0f / 3, 1, 0, ndc);
  EXPECT_NEAR(ndc[0], 1, 1e-6);
  EXPECT_NEAR(ndc[1], 1, 1e-6);
  EXPECT_NEAR(ndc[2], -2.0 / 3, 1e-6);
  EXPECT_NEAR(ndc[3], 1, 1e-6);
  // Only fixed function keeps its matrix mode in GL, where it can be queried.
  if (!gl2) {
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
  }
}

TEST_P(MatrixBothBackEnds, OrthoTextSpansWholePixels) {
  // At the odd width the edge must stay at 1025 / 2 = 512 in whole numbers. A half width of 512.5
  // would give 512 / 512.5, about 0.999, and miss the tolerance.
  for (int width : {1024, 1025}) {
    SCOPED_TRACE(width);
    surfacew = width;
    orthoText();
    float projection[16], ndc[4];
    tqMatrixFetch(projection, nullptr, nullptr);
    apply(projection, 512, 384, 0, ndc);
    EXPECT_NEAR(ndc[0], 1, 1e-6);
    EXPECT_NEAR(ndc[1], 1, 1e-6);
    apply(projection, -512, -384, 0, ndc);
    EXPECT_NEAR(ndc[0], -1, 1e-6);
    EXPECT_NEAR(ndc[1], -1, 1e-6);
  }
}

TEST_P(MatrixBothBackEnds, ScreenToGLMapsPixelsIntoUIUnits) {
  goOrtho();
  tqLoadIdentity();
  const struct {
    int x, y;
    double ux, uy;
  } cases[] = {{0, 0, -4.0 / 3, 1}, {512, 384, 0, 0}, {1024, 768, 4.0 / 3, -1}};
  for (auto& c : cases) {
    cpVect v = screenToGL(c.x, c.y, 0.0);
    EXPECT_NEAR(v.x, c.ux, 1e-6) << c.x << ", " << c.y;
    EXPECT_NEAR(v.y, c.uy, 1e-6) << c.x << ", " << c.y;
  }
  tqTranslatef(1, 0.5f, 0);  // a camera: the result is in its units
  cpVect v = screenToGL(512, 384, 0.0);
  EXPECT_NEAR(v.x, -1, 1e-6);
  EXPECT_NEAR(v.y, 0.5, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(, MatrixBothBackEnds, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& each) {
                           return each.param ? "Glsl" : "FixedFunction";
                         });

class Matrix : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(1024, 768);
    gltest::build_programs();
  }
  void SetUp() override { gltest::reset_state(); }
  void TearDown() override { gl2 = false; }
};

// Runs one sequence of every operation kind on the current back end.
static void transform_sequence() {
  tqMatrixMode(GL_PROJECTION);
  tqLoadIdentity();
  tqOrtho(-3, 1, -2, 5, -1, 7);
  // Turning the projection fills more than the few entries that tqOrtho sets, so a wrong
  // multiplication order shows.
  tqRotatef(33, 1, 2, 3);
  tqMatrixMode(GL_MODELVIEW);
  tqLoadIdentity();
  tqTranslatef(0.5f, -2, 1);
  tqPushMatrix();
  tqRotatef(-70, 0, 1, 0);
  tqScalef(2, 0.5f, -1);
  tqPushMatrix();
  tqRotatef(15, 1, 0, 0);
  tqFrustumf(-1, 2, -1, 1, 1, 9);
  tqRotatef(40, -1, 0.5f, 0.25f);
  tqTranslatef(1, 1, 1);
  // Drops the inner rotations, frustum and translation; the next rotation continues from the
  // matrix as the scale left it. The first push stays open, so the comparison is made one level
  // deep.
  tqPopMatrix();
  tqRotatef(25, 0, 0, -1);
  tqFrustumf(-2, 2, -1, 3, 0.5f, 4);
  tqRotatef(10, 0, 1, 1);
}

TEST_F(Matrix, EmulatedStacksAgreeWithOpenGL) {
  transform_sequence();
  float gl_projection[16], gl_modelview[16];
  tqMatrixFetch(gl_projection, gl_modelview, nullptr);

  gl2 = true;
  transform_sequence();
  float projection[16], modelview[16];
  tqMatrixFetch(projection, modelview, nullptr);
  for (int i = 0; i < 16; i++) {
    // The tolerance grows with the entry: 1e-5 near 0, 1e-4 for an entry of 9.
    EXPECT_NEAR(projection[i], gl_projection[i], 1e-5 * (1 + fabs(gl_projection[i]))) << i;
    EXPECT_NEAR(modelview[i], gl_modelview[i], 1e-5 * (1 + fabs(gl_modelview[i]))) << i;
  }
  // The frustum on the modelview sets this flag, while the projection has seen only an
  // orthographic matrix and a rotation.
  EXPECT_TRUE(glemu::ctx->modelview.top->perspective);
  EXPECT_FALSE(glemu::ctx->projection.top->perspective);
}

TEST_F(Matrix, EveryOperationUploadsTheProductToAMatrixProgram) {
  gl2 = true;
  gl2SetState(STATE_MATRICES);
  goOrtho();
  tqLoadIdentity();
  tqTranslatef(0.5f, 0.25f, 0);
  tqRotatef(90, 0, 0, 1);

  GLfloat uploaded[16];
  glGetUniformfv(p->program, p->uniform[1], uploaded);
  float projection[16], modelview[16], expected[4], got[4];
  tqMatrixFetch(projection, modelview, nullptr);
  float moved[4];
  apply(modelview, 1, 0, 0, moved);
  apply(projection, moved[0], moved[1], moved[2], expected);
  apply(uploaded, 1, 0, 0, got);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], expected[i], 1e-6) << i;
  // The rotation takes 1, 0 to 0, 1 and the translation takes that to 0.5, 1.25. The projection
  // then scales x by the aspect 0.75, giving 0.375, and leaves y alone.
  EXPECT_NEAR(got[0], 0.5 * 0.75, 1e-6);
  EXPECT_NEAR(got[1], 1.25, 1e-6);

  gltrace::start();
  tqPopMatrix();  // at depth 0: changes nothing, uploads all the same
  // The single call is the upload.
  EXPECT_EQ(gltrace::stop().size(), 1u);

  gl2SetState(0);
  gltrace::start();
  tqTranslatef(1, 0, 0);
  EXPECT_TRUE(gltrace::stop().empty()) << "the plain program has no matrix to upload";
}
