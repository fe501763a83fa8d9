// The immediate-mode buffer: what a batch collects, the calls its end makes and the
// pixels it draws.
#include <gtest/gtest.h>

#include "render/glstate.h"
#include "render/immediate.h"
#include "render/shaders.h"
#include "gl/support/gl_programs.h"
#include "gl/support/gl_trace.h"
#include "gl/support/gl_window.h"

using Calls = std::vector<std::string>;
using gltest::rgba;

// Feeds vertices through the ftgl calls and checks the result in three places: the buffer
// immediate, the GL calls recorded between gltrace::start and gltrace::stop, and the pixels read
// back. Window and programs are set up once for the suite, while each test starts a new
// fixed-function frame with a pixel projection, so coordinates below are window pixels. ftglEnd
// turns the collected vertices into one draw and empties the buffer. Colour and texture
// coordinates outlive a batch, so what one batch sets is still in force in the next.
class Immediate : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(64, 64);
    gltest::build_programs();
  }
  void SetUp() override {
    gltest::reset_state();
    gltest::start_frame(false);
    gltest::pixel_projection();
  }
  void TearDown() override { gl2 = false; }
};

// Goes round the rectangle, so that indices 0, 1, 2 and 0, 2, 3 split it along the diagonal from
// the first corner to the third. It sets no attributes; the four vertices take the current ones.
static void quad(float x1, float y1, float x2, float y2) {
  ftglVertex2f(x1, y1);
  ftglVertex2f(x1, y2);
  ftglVertex2f(x2, y2);
  ftglVertex2f(x2, y1);
}

static void expect_colour(const ImmediateVertex& v, int r, int g, int b, int a) {
  EXPECT_EQ(v.r, r);
  EXPECT_EQ(v.g, g);
  EXPECT_EQ(v.b, b);
  EXPECT_EQ(v.a, a);
}

// Runs first: the attributes start as they are before any call.
TEST_F(Immediate, AFreshVertexIsTransparentBlackAtTextureOrigin) {
  ftglBegin(IMMEDIATE_QUADS);
  // The vertex is stored during this call, so it can be read before ftglEnd.
  ftglVertex3f(1, 2, 3);
  expect_colour(immediate[0], 0, 0, 0, 0);
  EXPECT_EQ(immediate[0].u, 0);
  EXPECT_EQ(immediate[0].v, 0);
  EXPECT_EQ(immediate[0].z, 3);
  ftglEnd();
}

TEST_F(Immediate, AQuadDrawsAsTwoTrianglesInItsColour) {
  gltrace::start();
  ftglBegin(IMMEDIATE_QUADS);
  ftglColor4f(0.5f, 1.5f, 0, 1);
  quad(8, 8, 40, 40);
  ftglEnd();
  const Calls calls = gltrace::stop();

  // Channels are scaled by 255 and cut: 0.5 gives 127.5, stored as 127. 1.5 gives 382.5, and 382
  // keeps only its low eight bits, 382 - 256 = 126, so an excess wraps and is not clamped.
  expect_colour(immediate[3], 127, 126, 0, 255);
  // A vertex takes 24 bytes: three position floats at 0, two texture floats at 12 and four colour
  // bytes at 20.
  const char* base = (const char*)immediate;
  ASSERT_EQ(gltrace::draws().size(), 1u);
  // The index array's address is known only from the trace, so the call list takes it from there
  // and its contents are compared separately.
  const GLushort* indices = (const GLushort*)gltrace::draws()[0].indices;
  EXPECT_EQ(calls, (Calls{"glDisable(GL_TEXTURE_2D)",
                          "glDisableClientState(GL_TEXTURE_COORD_ARRAY)",
                          "glEnableClientState(GL_COLOR_ARRAY)",
                          "glEnableClientState(GL_VERTEX_ARRAY)",
                          "glVertexPointer(3, GL_FLOAT, 24, " + gltrace::ptr(base) + ")",
                          "glColorPointer(4, GL_UNSIGNED_BYTE, 24, " + gltrace::ptr(base + 20) + ")",
                          "glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, " +
                              gltrace::ptr(indices) + ")"}));
  EXPECT_EQ(std::vector<GLushort>(indices, indices + 6), (std::vector<GLushort>{0, 1, 2, 0, 2, 3}));

  const rgba colour = {127, 126, 0, 255}, black = {0, 0, 0, 255};
  // 10, 37 and 37, 10 lie on opposite sides of the diagonal, so a missing triangle would show.
  for (auto xy : {std::pair{8, 8}, {39, 39}, {10, 37}, {37, 10}, {24, 24}})
    EXPECT_EQ(gltest::pixel(xy.first, xy.second), colour) << xy.first << ", " << xy.second;
  // The quad fills columns 8 to 39; 7 and 40 are the first ones outside.
  EXPECT_EQ(gltest::pixel(7, 20), black);
  EXPECT_EQ(gltest::pixel(40, 20), black);
  EXPECT_EQ(curr_vertex, 0);
  EXPECT_EQ(curr_prim, 0u);
}

TEST_F(Immediate, ATrailingPartialQuadIsDropped) {
  gltrace::start();
  ftglBegin(IMMEDIATE_QUADS);
  quad(0, 0, 1, 1);
  ftglVertex2f(5, 5);
  ftglVertex2f(6, 6);
  ftglEnd();
  gltrace::stop();
  ASSERT_EQ(gltrace::draws().size(), 1u);
  // Six vertices hold one whole quad, 6 / 4 = 1, hence six indices.
  EXPECT_EQ(gltrace::draws()[0].count, 6);
}

TEST_F(Immediate, AttributesStickButTexturingIsPerBatch) {
  GLuint texture = gltest::solid_texture({0, 200, 0, 255});
  gltrace::start();
  ftglBegin(IMMEDIATE_QUADS);
  ftglColor4ub(255, 255, 255, 255);
  // Giving a texture coordinate inside the batch is what makes it a textured one.
  ftglTexCoord2f(0.25f, 0.75f);
  quad(0, 0, 16, 16);
  ftglEnd();
  const Calls textured = gltrace::stop();
  EXPECT_EQ(textured[0], "glEnable(GL_TEXTURE_2D)");
  EXPECT_EQ(textured[1], "glEnableClientState(GL_TEXTURE_COORD_ARRAY)");
  EXPECT_EQ(textured[5], "glTexCoordPointer(2, GL_FLOAT, 24, " +
                             gltrace::ptr((const char*)immediate + 12) + ")");
  EXPECT_EQ(gltest::pixel(8, 8), (rgba{0, 200, 0, 255}));

  gltrace::start();
  ftglBegin(IMMEDIATE_QUADS);
  quad(32, 32, 48, 48);
  ftglEnd();
  const Calls plain = gltrace::stop();
  EXPECT_EQ(plain[0], "glDisable(GL_TEXTURE_2D)");
  for (const std::string& call : plain) EXPECT_EQ(call.find("glTexCoordPointer"), std::string::npos);
  // This batch set neither colour nor coordinates, yet its vertices carry those of the batch
  // before.
  expect_colour(immediate[2], 255, 255, 255, 255);
  EXPECT_EQ(immediate[2].u, 0.25f);
  EXPECT_EQ(immediate[2].v, 0.75f);
  // With texturing still on, this would show the texture's green.
  EXPECT_EQ(gltest::pixel(40, 40), (rgba{255, 255, 255, 255}));
  glDeleteTextures(1, &texture);
}

TEST_F(Immediate, AnEmptyBatchStatesButDrawsNothing) {
  States(true, false, true);  // recorded state that the end must not trust
  gltrace::start();
  ftglBegin(IMMEDIATE_QUADS);
  ftglEnd();
  const Calls calls = gltrace::stop();
  // A plain coloured quad makes seven calls; these are as many less the draw.
  EXPECT_EQ(calls.size(), 6u);
  EXPECT_TRUE(gltrace::draws().empty());
}

TEST_F(Immediate, ABatchBeforeAnyFrameTurnsTheVertexArrayOn) {
  glDisableClientState(GL_VERTEX_ARRAY);  // as at start-up, before the first frame
  rinseGl();
  ftglBegin(IMMEDIATE_QUADS);
  ftglColor4f(1, 1, 1, 1);
  quad(0, 0, 8, 8);
  ftglEnd();
  // Both the record and GL itself must have the array on: the pixel stays black if only the record
  // says so.
  EXPECT_EQ(glcsIs[0], 1);
  EXPECT_EQ(gltest::pixel(4, 4), (rgba{255, 255, 255, 255}));
}

TEST_F(Immediate, OtherPrimitivesDrawAsArrays) {
  gltrace::start();
  ftglBegin(GL_TRIANGLES);
  ftglColor4f(1, 0, 0, 1);
  ftglVertex2f(0, 0);
  ftglVertex2f(0, 30);
  ftglVertex2f(30, 0);
  ftglEnd();
  gltrace::stop();
  ASSERT_EQ(gltrace::draws().size(), 1u);
  EXPECT_EQ(gltrace::draws()[0].mode, (GLenum)GL_TRIANGLES);
  EXPECT_EQ(gltrace::draws()[0].first, 0);
  // The count is of vertices, not of indices as for quads.
  EXPECT_EQ(gltrace::draws()[0].count, 3);
  EXPECT_EQ(gltest::pixel(5, 5), (rgba{255, 0, 0, 255}));
  // The long side runs where x + y = 30, so 25, 25 is outside and 5, 5 inside.
  EXPECT_EQ(gltest::pixel(25, 25), (rgba{0, 0, 0, 255}));
}

TEST_F(Immediate, AnOverfullBatchKeepsWhatFits) {
  gltrace::start();
  ftglBegin(IMMEDIATE_QUADS);
  // The last two quads find the buffer full, and their eight vertices are ignored.
  for (int i = 0; i < IMMEDIATE_CAPACITY / 4 + 2; i++) quad(0, 0, 1, 1);
  EXPECT_EQ(curr_vertex, IMMEDIATE_CAPACITY);
  ftglEnd();
  gltrace::stop();
  ASSERT_EQ(gltrace::draws().size(), 1u);
  EXPECT_EQ(gltrace::draws()[0].count, IMMEDIATE_CAPACITY / 4 * 6);
}

TEST_F(Immediate, GlslBatchesDrawThroughTheMatrixPrograms) {
  gltest::start_frame(true);
  gltest::pixel_projection();
  ftglBegin(IMMEDIATE_QUADS);
  ftglColor4f(0, 0.5f, 1, 1);
  quad(4, 4, 20, 20);
  ftglEnd();
  // The program left current shows which path the batch took: entry 2 without texture coordinates,
  // entry 3 with them.
  EXPECT_EQ(p, &local_progs[2]);

  GLuint texture = gltest::solid_texture({255, 0, 255, 255});
  ftglBegin(IMMEDIATE_QUADS);
  ftglColor4f(1, 1, 1, 1);
  ftglTexCoord2f(0.5f, 0.5f);
  quad(32, 32, 60, 60);
  ftglEnd();
  EXPECT_EQ(p, &local_progs[3]);

  EXPECT_EQ(gltest::pixel(12, 12), (rgba{0, 127, 255, 255}));
  EXPECT_EQ(gltest::pixel(24, 12), (rgba{0, 0, 0, 255}));
  EXPECT_EQ(gltest::pixel(40, 50), (rgba{255, 0, 255, 255}));
  glDeleteTextures(1, &texture);
}

TEST_F(Immediate, ErrorReportNamesThePendingError) {
  testing::internal::CaptureStdout();
  // With no error pending this prints nothing, so the captured text holds the second report alone.
  // The 500 in it is the error code in hexadecimal.
  ftglError("quiet");
  glEnable(0x1234);  // not a capability: GL_INVALID_ENUM
  ftglError("after enable");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "GL Error (500): GL_INVALID_ENUM. after enable\n\n");
}
