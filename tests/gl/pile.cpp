// Vertex piles and draw lists on screen: the order and form of display_arrays' calls,
// a pile past the reach of 16-bit indices, and a steady frame that allocates nothing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <new>

#include "render/color.h"
#include "render/glstate.h"
#include "render/pile.h"
#include "render/shaders.h"
#include "gl/support/gl_programs.h"
#include "gl/support/gl_trace.h"
#include "gl/support/gl_window.h"

using Calls = std::vector<std::string>;
using gltest::rgba;

#include "common/alloc_count.h"

// Fills the shared scratch lists and has display_arrays draw them, then checks the calls, the
// pixels or the heap allocations. Piles runs on both back ends and looks mainly at the picture;
// PileCalls stays on fixed function and compares the calls themselves. A list can hold lines,
// textured quads and coloured quads, drawn in that order whatever the order of the pushes. bytes
// packs red into the lowest byte, so that on a little-endian machine the colour lies in memory as
// red, green, blue, alpha.
static uint32_t bytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return (uint32_t)r | (uint32_t)g << 8 | (uint32_t)b << 16 | (uint32_t)a << 24;
}

class Piles : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(256, 128);
    gltest::build_programs();
  }
  void SetUp() override {
    gltest::reset_state();
    gltest::start_frame(GetParam());
    gltest::pixel_projection();
    // The lists are global, so vertices left in them would be drawn by the next test.
    for (draw_all& list : scratch) list.clear();
  }
  void TearDown() override {
    gl2 = false;
    for (draw_all& list : scratch) list.clear();
  }
};

// Each quad covers one pixel of a 200 x 100 block and is coloured by its number.
static void fill_grid(pile& quads) {
  // 20000 quads make 80000 vertices, more than the 65536 a 16-bit index can tell apart.
  for (int i = 0; i < 20000; i++) {
    const int x = i % 200, y = i / 200;
    // Red is the low byte of the number and green the rest: quad 300 gets 44 and 1. The largest
    // number, 19999, gives a green of 78, so each quad has a colour of its own.
    const uint32_t c = bytes(i & 0xFF, i >> 8, 255, 255);
    quads.push(cpv(x, y), true, c, nullptr);
    quads.push(cpv(x, y + 1), true, c, nullptr);
    quads.push(cpv(x + 1, y + 1), true, c, nullptr);
    quads.push(cpv(x + 1, y), true, c, nullptr);
  }
}

TEST_P(Piles, APileBeyondSixteenBitIndicesDrawsEveryQuad) {
  fill_grid(scratch[0].quads);
  gltrace::start();
  display_arrays(0, true);
  gltrace::stop();
  ASSERT_EQ(gltrace::draws().size(), 2u);
  // 65536 / 4 = 16384 quads fit in one draw. The other 3616 need a second one with the vertex
  // pointers moved on, since its indices start over.
  EXPECT_EQ(gltrace::draws()[0].count, 16384 * 6);
  EXPECT_EQ(gltrace::draws()[1].count, (20000 - 16384) * 6);

  const std::vector<rgba> shown = gltest::read_pixels(0, 0, 200, 100);
  int wrong = 0;
  // The block read is 200 pixels wide, as the grid is, so a pixel's position in the vector equals
  // its quad's number.
  for (int i = 0; i < 20000; i++) {
    const rgba want = {(uint8_t)(i & 0xFF), (uint8_t)(i >> 8), 255, 255};
    // Each wrong pixel is counted but only the first five are reported, which keeps a broken draw
    // from printing thousands of lines.
    if (!(shown[i] == want) && wrong++ < 5)
      ADD_FAILURE() << "quad " << i << " shows " << shown[i] << ", not " << want;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_P(Piles, UntintedTexturedQuadsDrawInTheirTexture) {
  GLuint texture = gltest::solid_texture({0, 255, 0, 255});
  // A current colour that must not reach the quad: red times the green texel would come out black.
  tqColor4f(1, 0, 0, 1);
  draw_all& list = scratch[1];
  list.texture = texture;
  // One pair for each corner, in the same order round the quad as the vertices of fill_grid.
  float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  list.textured.push(10, 10, 30, 30, false, 0, uv);
  display_arrays(1, true);
  EXPECT_EQ(gltest::pixel(20, 20), (rgba{0, 255, 0, 255}));
  EXPECT_EQ(gltest::pixel(40, 20), (rgba{0, 0, 0, 255}));
  glDeleteTextures(1, &texture);
}

TEST_P(Piles, TintedTexturedAndColouredQuadsShareAList) {
  GLuint texture = gltest::solid_texture({255, 255, 255, 255});
  draw_all& list = scratch[0];
  list.texture = texture;
  // Makes the textured vertices bring their own colours; here blue times a white texel gives blue.
  list.has_color = true;
  float uv[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  list.textured.push(0, 0, 40, 40, 0, 0, 1, 1, uv);
  list.quads.push(cpv(20, 20), 1, 0, 0, 1, nullptr);  // drawn last, over the textured quad
  list.quads.push(cpv(20, 60), 1, 0, 0, 1, nullptr);
  list.quads.push(cpv(60, 60), 1, 0, 0, 1, nullptr);
  list.quads.push(cpv(60, 20), 1, 0, 0, 1, nullptr);
  display_arrays(0, true);
  EXPECT_EQ(gltest::pixel(10, 10), (rgba{0, 0, 255, 255}));
  // This pixel is covered by both quads, the other two by one each, so red here proves the order.
  EXPECT_EQ(gltest::pixel(30, 30), (rgba{255, 0, 0, 255}));
  EXPECT_EQ(gltest::pixel(50, 50), (rgba{255, 0, 0, 255}));
  glDeleteTextures(1, &texture);
}

TEST_P(Piles, ASteadyFrameAllocatesNothing) {
  auto frame = [] {
    draw_all& list = scratch[0];
    list.clear();
    fill_grid(list.quads);
    list.lines.push(0, 0, 10, 10, true, 1, 1, 1, 1);
    float uv[8] = {};
    list.textured.push(0, 0, 1, 1, 1, 1, 1, 1, uv);
    display_arrays(0, true);
  };
  // The first frame may allocate while the piles and the index array grow to size; the second must
  // manage with that storage.
  frame();
  const float* storage = scratch[0].quads.data();
  const GLushort* indices = quadpile::megaIndex.data();
  // Waits for GL to finish the first frame, so that its work does not fall into the counted
  // stretch.
  glFinish();
  allocations = 0;
  counting = true;
  frame();
  counting = false;
  EXPECT_EQ(allocations, 0);
  // Unchanged addresses show that neither array was moved to new storage.
  EXPECT_EQ(scratch[0].quads.data(), storage);
  EXPECT_EQ(quadpile::megaIndex.data(), indices);
}

INSTANTIATE_TEST_SUITE_P(, Piles, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& each) {
                           return each.param ? "Glsl" : "FixedFunction";
                         });

// The fixed-function calls in full.
class PileCalls : public ::testing::Test {
 protected:
  // No programs are built, since these tests never leave fixed function.
  static void SetUpTestSuite() { gltest::open_window(256, 128); }
  void SetUp() override {
    gltest::reset_state();
    gltest::start_frame(false);
    for (draw_all& list : scratch) list.clear();
  }
  void TearDown() override {
    for (draw_all& list : scratch) list.clear();
  }
};

TEST_F(PileCalls, LinesThenTexturedThenColouredQuads) {
  draw_all& list = scratch[2];
  // Just a number to look for in the trace; no texture is made for it, and no pixels are read.
  list.texture = 7;
  list.has_color = true;
  // The coloured quads go in first and must still come out last.
  list.quads.push(cpv(0, 0), 1, 1, 1, 1, nullptr);
  list.quads.push(cpv(0, 1), 1, 1, 1, 1, nullptr);
  list.quads.push(cpv(1, 1), 1, 1, 1, 1, nullptr);
  list.quads.push(cpv(1, 0), 1, 1, 1, 1, nullptr);
  list.quads.push(cpv(5, 5), 1, 1, 1, 1, nullptr);  // a stray vertex: no whole quad
  float uv[8] = {};
  list.textured.push(0, 0, 1, 1, 1, 1, 1, 1, uv);
  list.textured.push(0, 0, 1, 1, 1, 1, 1, 1, uv);
  list.lines.push(0, 0, 1, 1, true, 1, 1, 1, 1);

  gltrace::start();
  display_arrays(2, true);
  const Calls calls = gltrace::stop();
  // Line and coloured vertices take 12 bytes: two position floats, then the colour at 8. Textured
  // ones take 20, with the colour at 8 and the texture coordinates at 12.
  const char* lines = (const char*)list.lines.data();
  const char* textured = (const char*)list.textured.data();
  const char* quads = (const char*)list.quads.data();
  const std::string index = gltrace::ptr(quadpile::megaIndex.data());
  using gltrace::ptr;
  // State calls appear only where the state changes: the colour array is enabled once and serves
  // all three piles. Two textured quads need 12 indices, and both quad draws read the index array
  // from its start.
  EXPECT_EQ(calls,
            (Calls{
                "glDisable(GL_TEXTURE_2D)",
                "glDisableClientState(GL_TEXTURE_COORD_ARRAY)",
                "glEnableClientState(GL_COLOR_ARRAY)",
                "glLineWidth(4)",
                "glVertexPointer(2, GL_FLOAT, 12, " + ptr(lines) + ")",
                "glColorPointer(4, GL_UNSIGNED_BYTE, 12, " + ptr(lines + 8) + ")",
                "glDrawArrays(GL_LINES, 0, 2)",
                "glEnable(GL_TEXTURE_2D)",
                "glEnableClientState(GL_TEXTURE_COORD_ARRAY)",
                "glBindTexture(GL_TEXTURE_2D, 7)",
                "glVertexPointer(2, GL_FLOAT, 20, " + ptr(textured) + ")",
                "glColorPointer(4, GL_UNSIGNED_BYTE, 20, " + ptr(textured + 8) + ")",
                "glTexCoordPointer(2, GL_FLOAT, 20, " + ptr(textured + 12) + ")",
                "glDrawElements(GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, " + index + ")",
                "glDisable(GL_TEXTURE_2D)",
                "glDisableClientState(GL_TEXTURE_COORD_ARRAY)",
                "glVertexPointer(2, GL_FLOAT, 12, " + ptr(quads) + ")",
                "glColorPointer(4, GL_UNSIGNED_BYTE, 12, " + ptr(quads + 8) + ")",
                "glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, " + index + ")",
            }));
}

TEST_F(PileCalls, UntintedTexturedQuadsSetWhiteAfterTheirState) {
  draw_all& list = scratch[0];
  list.texture = 3;
  float uv[8] = {};
  list.textured.push(0, 0, 1, 1, false, 0, uv);
  gltrace::start();
  display_arrays(0, false);
  const Calls calls = gltrace::stop();
  ASSERT_EQ(calls.size(), 8u);
  // Without a colour array GL takes the current colour, so white has to be set before the draw for
  // the texels to show unchanged.
  EXPECT_EQ(calls[3], "glColor4f(1, 1, 1, 1)");
  EXPECT_EQ(calls[4], "glBindTexture(GL_TEXTURE_2D, 3)");
  // Untinted vertices have no colour bytes: they take 16 bytes, with the texture coordinates
  // directly after the position at 8.
  EXPECT_EQ(calls[6], "glTexCoordPointer(2, GL_FLOAT, 16, " +
                          gltrace::ptr((const char*)list.textured.data() + 8) + ")");
}

TEST_F(PileCalls, AnEmptyListIssuesNothing) {
  // A texture and a colour flag alone must not cause a bind or a state change.
  scratch[1].texture = 5;
  scratch[1].has_color = true;
  gltrace::start();
  display_arrays(1, true);
  EXPECT_EQ(gltrace::stop(), Calls{});
}
