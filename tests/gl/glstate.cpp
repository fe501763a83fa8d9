// The GL state layer: the calls each request issues on the fixed-function back end, and
// the program and attribute state it leaves on the GLSL back end.
#include <gtest/gtest.h>

#include "render/glstate.h"
#include "render/shaders.h"
#include "shell/shell.h"
#include "gl/support/gl_programs.h"
#include "gl/support/gl_trace.h"
#include "gl/support/gl_window.h"

using Calls = std::vector<std::string>;

// Each test starts from a reset state and leaves the fixed-function back end selected, so a test
// that wants GLSL sets gl2 itself.
class StateLayer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(64, 64);
    gltest::build_programs();
  }
  void SetUp() override { gltest::reset_state(); }
  void TearDown() override { gl2 = false; }
};

// Asks GL rather than the layer, so that a test can tell whether the program recorded in p is
// really the bound one.
static GLint current_program() {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  return program;
}

TEST_F(StateLayer, RepeatedStatesIssueNothing) {
  gltrace::start();
  States(true, true, false);
  EXPECT_EQ(gltrace::stop(), (Calls{"glEnable(GL_TEXTURE_2D)",
                                    "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
                                    "glEnableClientState(GL_COLOR_ARRAY)"}));
  gltrace::start();
  States(true, true, false);
  States(true, true, true);  // the fixed-function pipeline ignores the matrices flag
  EXPECT_EQ(gltrace::stop(), Calls{});
  // In these caches 0xFF means not known, while 0 and 1 mean known to be off or on.
  EXPECT_EQ(glcsIs[0], 0xFF) << "States never touches the vertex array";
}

TEST_F(StateLayer, RinseReissuesEveryCallEvenWhenGLAgrees) {
  States(false, false, false);
  gltrace::start();
  States(false, false, false);
  EXPECT_EQ(gltrace::stop(), Calls{});

  // Forgets what the layer believes about GL, so the next request is sent in full even though
  // nothing changed. It is needed wherever GL state was altered by calls that bypass the layer.
  rinseGl();
  gltrace::start();
  States(false, false, false);
  EXPECT_EQ(gltrace::stop(), (Calls{"glDisable(GL_TEXTURE_2D)",
                                    "glDisableClientState(GL_TEXTURE_COORD_ARRAY)",
                                    "glDisableClientState(GL_COLOR_ARRAY)"}));
  EXPECT_EQ(glcsIs[0], 0xFF);
}

TEST_F(StateLayer, OnlyManagedCapabilitiesAndArraysAreCached) {
  gltrace::start();
  // Blending and the index array are outside the cached set, and the wrappers drop such requests
  // without a GL call. Code that wants blending on has to call glEnable itself.
  tqEnable(GL_BLEND);
  tqDisable(GL_BLEND);
  tqEnableClientState(GL_INDEX_ARRAY);
  EXPECT_EQ(gltrace::stop(), Calls{});
  EXPECT_EQ(gleIs[0], 0xFF);
  EXPECT_EQ(gleIs[1], 0xFF);

  gltrace::start();
  // The second enable is dropped because the cache already holds 1; the disable changes it to 0
  // and goes out.
  tqEnable(GL_DEPTH_TEST);
  tqEnable(GL_DEPTH_TEST);
  tqDisable(GL_DEPTH_TEST);
  tqEnableClientState(GL_VERTEX_ARRAY);
  tqEnableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(gltrace::stop(), (Calls{"glEnable(GL_DEPTH_TEST)", "glDisable(GL_DEPTH_TEST)",
                                    "glEnableClientState(GL_VERTEX_ARRAY)"}));
  EXPECT_EQ(gleIs[1], 0);
  EXPECT_EQ(glcsIs[0], 1);
  glDisable(GL_DEPTH_TEST);
}

TEST_F(StateLayer, VertexArrayOnFollowsTheCacheRule) {
  gltrace::start();
  tqVertexArrayOn();
  tqVertexArrayOn();
  EXPECT_EQ(gltrace::stop(), (Calls{"glEnableClientState(GL_VERTEX_ARRAY)"}));
  // This raw call turns the array off while the cache still says on; the rinse below clears that
  // disagreement.
  glDisableClientState(GL_VERTEX_ARRAY);

  rinseGl();
  gl2 = true;
  gltrace::start();
  tqVertexArrayOn();
  EXPECT_EQ(gltrace::stop(), Calls{}) << "the GLSL back end only records it";
  EXPECT_EQ(glcsIs[0], 1);
}

TEST_F(StateLayer, GlslStatesPicksTheProgramByItsFlags) {
  // The state code adds 1 for texture coordinates, 2 for colours and 4 for matrices. The program
  // index is the texture bit plus twice the matrix bit: colours alone give 0, colours with
  // matrices 2, and texture with matrices (code 5) 1 + 2 = 3.
  gl2 = true;
  States(false, true, false);
  EXPECT_EQ(p, &local_progs[0]);
  EXPECT_EQ(current_program(), (GLint)local_progs[0].program);
  States(false, true, true);
  EXPECT_EQ(p, &local_progs[2]);
  EXPECT_EQ(current_program(), (GLint)local_progs[2].program);
  States(true, false, true);
  EXPECT_EQ(p, &local_progs[3]);
  EXPECT_EQ(gl2_state_cache, 5);
  EXPECT_EQ(gleIs[0], 0xFF) << "the GLSL back end keeps no enables";
  EXPECT_EQ(glcsIs[2], 0xFF);
}

TEST_F(StateLayer, GlslStateCodeSwitchesOnlyOnChange) {
  gl2 = true;
  // The cast drops the six decimals to_string would print for a floating-point value, so the text
  // matches only while aspect is a whole number, as in a square window.
  const std::string aspect_upload = "glUniform1f(" + std::to_string(local_progs[0].uniform[0]) +
                                    ", " + std::to_string((int)aspect) + ")";
  gl2SetState(5);
  gltrace::start();
  gl2SetState(5);
  EXPECT_EQ(gltrace::stop(), Calls{});

  gl2SetState(0);
  gltrace::start();
  // A changed code is applied whole, not as a difference: attribute 2 is disabled and the program
  // bound again, although code 0 uses the same program. Attribute 1 carries colours and attribute
  // 2 texture coordinates.
  gl2SetState(2);
  EXPECT_EQ(gltrace::stop(),
            (Calls{"glDisableVertexAttribArray(2)",
                   "glUseProgram(" + std::to_string(local_progs[0].program) + ")",
                   "glEnableVertexAttribArray(1)", aspect_upload}));

  gltrace::start();
  // Code 9 is 8 + 1: the 8 selects the blur program and the 1 keeps texture coordinates on.
  gl2SetState(9);
  Calls blur = gltrace::stop();
  EXPECT_EQ(p, &blur_prog);
  ASSERT_EQ(blur.size(), 4u);
  EXPECT_EQ(blur[0], "glEnableVertexAttribArray(2)");
  EXPECT_EQ(blur[2], "glDisableVertexAttribArray(1)");
  // rfind with position 0 is a prefix test, so the uniform's location is checked but not the value
  // sent to it.
  EXPECT_EQ(blur[3].rfind("glUniform1f(" + std::to_string(blur_prog.uniform[0]) + ",", 0), 0u)
      << "the blur program has no matrix: the aspect goes up";
  // 13 is 9 with the matrix bit added, which does not move the choice away from the blur program.
  gl2SetState(13);
  EXPECT_EQ(p, &blur_prog);

  rinseGl();
  gltrace::start();
  gl2SetState(13);
  EXPECT_EQ(gltrace::stop().size(), 4u) << "after a rinse the same code applies in full";
}

TEST_F(StateLayer, GlslMatrixProgramGetsTheProductNotTheAspect) {
  gl2 = true;
  gltrace::start();
  // Code 4 + 2 = 6 selects program 2. Its last upload goes to uniform[1], the matrix, where
  // programs without matrices end with the aspect in uniform[0].
  gl2SetState(STATE_MATRICES | STATE_COLORS);
  Calls calls = gltrace::stop();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "glUniformMatrix4fv(" + std::to_string(local_progs[2].uniform[1]) +
                              ", 1, 0)");
}

TEST_F(StateLayer, GlslClientStateWrappersEditTheStateCode) {
  gl2 = true;
  // The code starts at 4; colours make it 6, texture coordinates 7, and taking colours away leaves
  // 5.
  gl2SetState(STATE_MATRICES);
  tqEnableClientState(GL_COLOR_ARRAY);
  EXPECT_EQ(gl2_state_cache, 6);
  tqEnableClientState(GL_TEXTURE_COORD_ARRAY);
  EXPECT_EQ(gl2_state_cache, 7);
  tqDisableClientState(GL_COLOR_ARRAY);
  EXPECT_EQ(gl2_state_cache, 5);
  gltrace::start();
  // The vertex array has no bit in the state code, so these two wrappers neither call GL nor
  // record anything here, unlike tqVertexArrayOn, which does record it.
  tqEnableClientState(GL_VERTEX_ARRAY);
  tqDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(gltrace::stop(), Calls{});
  EXPECT_EQ(glcsIs[0], 0xFF);
}

TEST_F(StateLayer, GlslColourGoesToTheColourAttribute) {
  gl2 = true;
  // With the colour array off, GL takes the colour from attribute 1's current value, which is what
  // the queries below read. Bytes are scaled by 255, so 128 arrives as about 0.502.
  gl2SetState(0);
  unsigned char bytes[4] = {255, 128, 0, 255};
  tqColor4ubv(bytes);
  GLfloat c[4];
  glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, c);
  EXPECT_FLOAT_EQ(c[0], 1.0f);
  EXPECT_FLOAT_EQ(c[1], (float)(128 / 255.0));
  EXPECT_FLOAT_EQ(c[2], 0.0f);
  EXPECT_FLOAT_EQ(c[3], 1.0f);
  tqColor4f(0.25f, 0.5f, 0.75f, 1);
  glGetVertexAttribfv(1, GL_CURRENT_VERTEX_ATTRIB, c);
  EXPECT_FLOAT_EQ(c[2], 0.75f);
}

// The array queries answer alike on both back ends for what the pointer calls set.
class StateLayerQueries : public StateLayer, public ::testing::WithParamInterface<bool> {};

TEST_P(StateLayerQueries, AnswerWhatThePointerCallsSet) {
  gl2 = GetParam();
  // Both branches turn on the same two arrays, which the boolean queries at the end rely on.
  if (gl2) gl2SetState(STATE_TEXCOORDS | STATE_COLORS);
  else States(true, true, false);
  static float data[64];
  const char* base = (const char*)data;
  // One 20-byte vertex: position in bytes 0 to 7, colour in 8 to 11, texture coordinates in 12 to
  // 19. Nothing is drawn, so only the addresses matter.
  tqVertexPointer(2, GL_FLOAT, 20, base);
  tqColorPointer(4, GL_UNSIGNED_BYTE, 20, base + 8);
  tqTexCoordPointer(2, GL_FLOAT, 20, base + 12);

  const struct {
    GLenum name;
    int expected;
  } integers[] = {
      {GL_VERTEX_ARRAY_SIZE, 2},         {GL_VERTEX_ARRAY_TYPE, GL_FLOAT},
      {GL_VERTEX_ARRAY_STRIDE, 20},      {GL_COLOR_ARRAY_SIZE, 4},
      {GL_COLOR_ARRAY_TYPE, GL_UNSIGNED_BYTE}, {GL_COLOR_ARRAY_STRIDE, 20},
      {GL_TEXTURE_COORD_ARRAY_SIZE, 2},  {GL_TEXTURE_COORD_ARRAY_TYPE, GL_FLOAT},
      {GL_TEXTURE_COORD_ARRAY_STRIDE, 20},
  };
  for (auto& q : integers) {
    // A value no query should return, so a query that writes nothing fails the comparison instead
    // of passing by chance.
    int value = -7;
    tqGetIntegerv(q.name, &value);
    EXPECT_EQ(value, q.expected) << std::hex << q.name;
  }
  const struct {
    GLenum name;
    const void* expected;
  } pointers[] = {{GL_VERTEX_ARRAY_POINTER, base},
                  {GL_COLOR_ARRAY_POINTER, base + 8},
                  {GL_TEXTURE_COORD_ARRAY_POINTER, base + 12}};
  for (auto& q : pointers) {
    void* value = nullptr;
    tqGetPointerv(q.name, &value);
    EXPECT_EQ(value, q.expected) << std::hex << q.name;
  }
  for (GLenum array : {GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY}) {
    unsigned char on = 9;
    tqGetBooleanv(array, &on);
    EXPECT_EQ(on, 1) << std::hex << array;
  }
}

// Integer and pointer queries for names the layer does not know leave the caller's variable
// untouched, so callers must initialise it. The boolean query does write: 0 for an unknown name, 1
// for the vertex array even under code 0, and the colour bit for the colour array.
TEST_F(StateLayer, GlslQueriesLeaveOtherNamesAlone) {
  gl2 = true;
  gl2SetState(0);
  int value = -7;
  tqGetIntegerv(GL_VIEWPORT, &value);
  EXPECT_EQ(value, -7);
  void* pointer = &value;
  tqGetPointerv(GL_FEEDBACK_BUFFER_POINTER, &pointer);
  EXPECT_EQ(pointer, &value);
  unsigned char on = 9;
  tqGetBooleanv(GL_BLEND, &on);
  EXPECT_EQ(on, 0);
  tqGetBooleanv(GL_VERTEX_ARRAY, &on);
  EXPECT_EQ(on, 1);
  tqGetBooleanv(GL_COLOR_ARRAY, &on);
  EXPECT_EQ(on, 0);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, StateLayerQueries, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& each) {
                           return each.param ? "Glsl" : "FixedFunction";
                         });
