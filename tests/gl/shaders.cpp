// The GLSL programs built from the shader files: nothing on the fixed-function back end,
// five programs that compile and link with their fixed locations, and the program,
// arrays and uniform that each state code selects.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "render/glstate.h"
#include "render/matrix.h"
#include "render/shaders.h"
#include "shell/shell.h"
#include "gl/support/gl_programs.h"
#include "gl/support/gl_trace.h"
#include "gl/support/gl_window.h"

using Calls = std::vector<std::string>;

// Blur comes first, so local_progs[r - 1] sits at index r for r from 1 to 4. labels and the
// expected table below keep the same order.
static const progpack* const records[5] = {&blur_prog, &local_progs[0], &local_progs[1],
                                           &local_progs[2], &local_progs[3]};
static const char* const labels[5] = {"blur", "_", "t", "m", "mt"};

// The window, and with it the GL context, is opened once for the suite, while the state layer is
// reset before each test. The program records are not reset here, so a test that needs fresh ones
// calls forget_programs itself.
class Shaders : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gltest::open_window(800, 600); }
  void SetUp() override { gltest::reset_state(); }
  void TearDown() override { gl2 = false; }
};

TEST_F(Shaders, FixedFunctionBackEndBuildsNothing) {
  gltest::forget_programs();
  gl2 = false;
  gltrace::start();
  gl2Basic();
  // An empty trace shows that gl2Basic made none of the traced calls, glCreateShader and
  // glCreateProgram among them.
  EXPECT_EQ(gltrace::stop(), Calls{});
  for (int r = 0; r < 5; r++) {
    SCOPED_TRACE(labels[r]);
    for (int a : records[r]->attrib) EXPECT_EQ(a, -1);
    for (int u : records[r]->uniform) EXPECT_EQ(u, -1);
    EXPECT_EQ(records[r]->program, ~0u);
  }
}

TEST_F(Shaders, FiveProgramsLinkWithTheFixedLocations) {
  gltest::forget_programs();
  gl2 = true;
  gl2Basic();
  ASSERT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

  // Which uniforms each program uses (aspect, mvp_matrix, texture, blur), and which
  // attributes its vertex stage reads (position, color, texcoord).
  const struct {
    bool uniforms[4];
    bool attributes[3];
  } expected[5] = {
      {{true, false, true, true}, {true, false, true}},   // blur: no colour input
      {{true, false, false, false}, {true, true, false}},  // _
      {{true, false, true, false}, {true, true, true}},    // t
      {{false, true, false, false}, {true, true, false}},  // m
      {{false, true, true, false}, {true, true, true}},    // mt
  };
  for (int r = 0; r < 5; r++) {
    SCOPED_TRACE(labels[r]);
    const progpack& record = *records[r];
    EXPECT_EQ(gltest::program_problems(record), "");
    for (int a = 0; a < 3; a++) {
      // The record holds locations 0, 1 and 2 for each program, even for an attribute the program
      // does not read, whereas GL reports -1 for an inactive one. For blur, attrib[1] is 1 but the
      // bound location is -1.
      EXPECT_EQ(record.attrib[a], a);
      const GLint bound = glGetAttribLocation(record.program, attribute_names[a]);
      EXPECT_EQ(bound, expected[r].attributes[a] ? a : -1) << attribute_names[a];
    }
    // -1 is GL's answer for a name that is not an active uniform, so the comparison shows which
    // uniforms survived linking.
    for (int u = 0; u < 4; u++)
      EXPECT_EQ(record.uniform[u] != -1, expected[r].uniforms[u]) << uniform_names[u];
  }

  // The samplers read texture unit 0.
  for (const progpack* record : {&local_progs[1], &local_progs[3], &blur_prog}) {
    // Starts at -1 so that a query that writes nothing cannot pass for unit 0.
    GLint unit = -1;
    glGetUniformiv(record->program, record->uniform[2], &unit);
    EXPECT_EQ(unit, 0);
  }
}

// The resources are found beside the running program, so the test runs a copy of itself
// beside a copy of the folder without "blurcolor.fsh", and checks the programs there.
TEST_F(Shaders, AMissingBlurShaderLeavesTheOtherFourBuilt) {
  // The variable tells two runs apart. Without it this is the parent, which prepares the folder,
  // starts the copy and checks its output; with it, the child skips to the checks at the end.
  if (!getenv("VELL_WITHOUT_BLUR_SHADER")) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/vell-shaders-XXXXXX";
    // mkdtemp fills in the X's in place, so tmpl must be a writable array and holds the real
    // folder name afterwards.
    ASSERT_TRUE(mkdtemp(tmpl));
    const fs::path dir = tmpl, self = fs::read_symlink("/proc/self/exe");
    const fs::path copy = dir / "bin" / self.filename();
    fs::create_directories(copy.parent_path());
    fs::copy_file(self, copy);
    fs::copy(self.parent_path() / "data", copy.parent_path() / "data", fs::copy_options::recursive);
    // remove returns false when there was no such file, so the test stops here if the copy was not
    // lacking a shader because of this step.
    ASSERT_TRUE(fs::remove(copy.parent_path() / "data" / "blurcolor.fsh"));
    const std::string log = (dir / "out.txt").string();
    // The quotes keep spaces in the paths from splitting the command, and 2>&1 comes after the
    // redirection so that both streams reach the log.
    const std::string command = "VELL_WITHOUT_BLUR_SHADER=1 '" + copy.string() +
                                "' --gtest_filter=Shaders.AMissingBlurShaderLeavesTheOtherFourBuilt"
                                " > '" + log + "' 2>&1";
    const int status = system(command.c_str());
    std::ifstream in(log);
    // Read whole before the folder is removed, because the checks below still need the text.
    const std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove_all(dir);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("NOT FOUND blurcolor.fsh"), std::string::npos) << out;
    // A zero status could also come from a filter that matched no test, so the log must show that
    // one test ran and passed.
    EXPECT_NE(out.find("[  PASSED  ] 1 test."), std::string::npos) << out;
    return;
  }
  gltest::forget_programs();
  gl2 = true;
  gl2Basic();
  EXPECT_NE(gltest::program_problems(blur_prog), "");
  for (int u = 0; u < 5; u++) EXPECT_EQ(blur_prog.uniform[u], -1) << uniform_names[u];
  for (int r = 1; r < 5; r++) EXPECT_EQ(gltest::program_problems(*records[r]), "") << labels[r];
}

// Opening the window again may make a new GL context, so the programs are built after the base
// call and not before it. They then serve the whole suite, since SetUp leaves the records alone.
class StateCodes : public Shaders {
 protected:
  static void SetUpTestSuite() {
    Shaders::SetUpTestSuite();
    gltest::build_programs();
  }
};

// The codes read as bits: 1 turns on texcoords, 2 colours, 4 the matrix, and 8 selects blur. So 5
// = 4 + 1 gives mt with texcoords and the matrix, while 13 = 8 + 4 + 1 gives the same as 9,
// because blur takes aspect and no matrix.
TEST_F(StateCodes, EachCodeSelectsItsProgramArraysAndUniform) {
  const struct {
    unsigned int code;
    const progpack* program;
    bool texcoords, colours, matrix;
  } table[] = {
      {0, &local_progs[0], false, false, false}, {1, &local_progs[1], true, false, false},
      {2, &local_progs[0], false, true, false},  {3, &local_progs[1], true, true, false},
      {4, &local_progs[2], false, false, true},  {5, &local_progs[3], true, false, true},
      {6, &local_progs[2], false, true, true},   {7, &local_progs[3], true, true, true},
      {9, &blur_prog, true, false, false},       {13, &blur_prog, true, false, false},
  };
  gl2 = true;
  for (auto& row : table) {
    SCOPED_TRACE(row.code);
    // The expected list has four calls in every row, even a disable for an array the previous row
    // left off, so no row may build on the state of the one before.
    rinseGl();
    EXPECT_EQ(prog_for_code(row.code), row.program);
    gltrace::start();
    gl2SetState(row.code);
    const Calls calls = gltrace::stop();
    EXPECT_EQ(p, row.program);
    // 0.75 is the aspect of the 800 x 600 window, 600 / 800. For a matrix the trace holds only the
    // location, the count 1 and the transpose flag 0.
    const std::string upload =
        row.matrix ? "glUniformMatrix4fv(" + std::to_string(row.program->uniform[1]) + ", 1, 0)"
                   : "glUniform1f(" + std::to_string(row.program->uniform[0]) + ", 0.75)";
    EXPECT_EQ(calls, (Calls{row.texcoords ? "glEnableVertexAttribArray(2)"
                                          : "glDisableVertexAttribArray(2)",
                            "glUseProgram(" + std::to_string(row.program->program) + ")",
                            row.colours ? "glEnableVertexAttribArray(1)"
                                        : "glDisableVertexAttribArray(1)",
                            upload}));
    // The trace shows what was asked of GL; this asks GL which program is really in use.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, (GLint)row.program->program);
    // m and mt have no aspect uniform, so there is no location to read it from.
    if (!row.matrix) {
      GLfloat value = 0;
      glGetUniformfv(row.program->program, row.program->uniform[0], &value);
      EXPECT_FLOAT_EQ(value, 0.75f) << "aspect";
    }
  }
}

TEST_F(StateCodes, MesaSyncAfterGoOrthoUploadsTheUIProjection) {
  gl2 = true;
  gl2SetState(STATE_MATRICES);
  goOrtho();
  tqLoadIdentity();
  GLfloat uploaded[16];
  // Nothing is drawn before this read, so the upload must come from the matrix calls themselves.
  glGetUniformfv(p->program, p->uniform[1], uploaded);
  // ortho(-1, 1, -1, 1, -1, 5) x scale(aspect, 1, 1), column-major.
  const float expected[16] = {0.75f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.0f / 3, 0, 0, 0, -2.0f / 3, 1};
  // The depth entries follow from near -1 and far 5: -2 / (5 + 1) = -1/3 scales z and -(5 - 1) /
  // (5 + 1) = -2/3 shifts it.
  for (int i = 0; i < 16; i++) EXPECT_NEAR(uploaded[i], expected[i], 1e-7) << i;
}
