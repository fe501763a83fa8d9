// The render-to-texture pass: the target's size and coordinates, its release, the blur
// composite, and a frame through the target against the same frame drawn directly.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "automata/automaton.h"
#include "display/display.h"
#include "display/render_to_texture.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/world.h"
#include "render/glstate.h"
#include "shell/shell.h"
#include "texture/slice.h"
#include "gl/support/gl_display.h"
#include "gl/support/gl_trace.h"

using Calls = std::vector<std::string>;
using gltest::rgba;

// Stands in for the library's status query so that a test can make a framebuffer
// incomplete; 0 asks the library.
static GLenum forced_status = 0;
// Has the library function's name and C linkage, so calls that the dynamic linker resolves by name
// arrive here first. RTLD_NEXT then finds the library's own definition, which is looked up once
// and kept.
extern "C" GLenum glCheckFramebufferStatusEXT(GLenum target) {
  static auto real = (decltype(&::glCheckFramebufferStatusEXT))dlsym(
      RTLD_NEXT, "glCheckFramebufferStatusEXT");
  return forced_status ? forced_status : real(target);
}

// The display is started once, on the GLSL back end, and its globals serve every test of the
// suite. TearDown therefore puts back what tests change, and it runs even after a failed ASSERT
// has ended a test early.
class RenderToTexture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(640, 480);
    gltest::start_display(true);
  }
  void SetUp() override { gltest::reset_state(); }
  void TearDown() override {
    player_handler::end_all();
    automata_deletion_pass();
    free_worlds();
    forced_status = 0;
    di->render_to_texture = true;
    di->pixel_scale = 1;
    arenaw = surfacew;
    arenah = surfaceh;
    gl2 = false;
    glClearColor(0, 0, 0, 1);
  }
};

// Owns what CreateFrameBuffer hands out and releases it at the end of the scope, while the GL
// context must still be current. A null slice means that there is nothing to release. It must not
// be copied, or both copies would delete the same objects.
struct target {
  subtexture_slice* slice = nullptr;
  unsigned int framebuffer = 0, renderbuffer = 0;
  ~target() {
    if (!slice) return;
    glDeleteTextures(1, &slice->texture);
    delete slice;
    glDeleteFramebuffersEXT(1, &framebuffer);
    glDeleteRenderbuffersEXT(1, &renderbuffer);
  }
};

// Gives -1 for a texture that is not square, which matches no expected side. The texture stays
// bound afterwards.
static int texture_side(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  return w == h ? w : -1;
}

TEST_F(RenderToTexture, TargetSideIsAPowerOfTwoTimesThePixelScale) {
  // The longer side is rounded up to a power of two, and right and bottom are the parts of it in
  // use: 1440 becomes 2048, and 1440 / 2048 = 0.703125. A pixel scale of 2 doubles the side to
  // 4096 but leaves the fractions alone. 1024 is already a power of two and stays, while a 1 x 1
  // arena still gets a side of 2.
  const struct {
    int w, h, scale, side;
    float right, bottom;
  } cases[] = {
      {1440, 900, 1, 2048, 0.703125f, 0.439453125f},
      {1440, 900, 2, 4096, 0.703125f, 0.439453125f},
      {1024, 768, 1, 1024, 1.0f, 0.75f},
      {1, 1, 1, 2, 0.5f, 0.5f},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " +
                 std::to_string(c.scale));
    arenaw = c.w;
    arenah = c.h;
    di->pixel_scale = c.scale;
    // Declared inside the loop, so each case frees its target before the next one is made.
    target t;
    CreateFrameBuffer(t.slice, t.framebuffer, t.renderbuffer);
    ASSERT_NE(t.slice, nullptr);
    EXPECT_EQ(texture_side(t.slice->texture), c.side);
    EXPECT_EQ(t.slice->left, 0.0f);
    EXPECT_EQ(t.slice->top, 0.0f);
    EXPECT_EQ(t.slice->right, c.right);
    EXPECT_EQ(t.slice->bottom, c.bottom);
    EXPECT_EQ(t.slice->w, 0);
    EXPECT_FALSE(t.slice->constructed);

    // A one-pixel checkerboard, white where row + column is even.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t.framebuffer);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT),
              (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
    const std::vector<rgba> corner = gltest::read_pixels(0, 0, 2, 2);
    // Makes the window the drawing target again before t deletes the framebuffer.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    const rgba white = {255, 255, 255, 255}, black = {0, 0, 0, 255};
    EXPECT_EQ(corner, (std::vector<rgba>{white, black, black, white}));
  }
}

TEST_F(RenderToTexture, RebuildingReleasesTheEarlierTarget) {
  target t;
  CreateFrameBuffer(t.slice, t.framebuffer, t.renderbuffer);
  ASSERT_NE(t.slice, nullptr);
  // Copied now, because the second call overwrites the names in t.
  const GLuint texture = t.slice->texture, framebuffer = t.framebuffer,
               renderbuffer = t.renderbuffer;
  gltrace::start();
  CreateFrameBuffer(t.slice, t.framebuffer, t.renderbuffer);
  Calls calls = gltrace::stop();
  ASSERT_GE(calls.size(), 3u);
  // Only the first three calls matter: the old objects must go before anything new is made.
  calls.resize(3);
  EXPECT_EQ(calls, (Calls{"glDeleteTextures(1, " + std::to_string(texture) + ")",
                          "glDeleteFramebuffersEXT(1, " + std::to_string(framebuffer) + ")",
                          "glDeleteRenderbuffersEXT(1, " + std::to_string(renderbuffer) + ")"}));
  ASSERT_NE(t.slice, nullptr);
  // GL may hand out a freed name again, so the test asks whether the new names are live, not
  // whether they differ from the old.
  EXPECT_TRUE(glIsTexture(t.slice->texture));
  EXPECT_TRUE(glIsFramebufferEXT(t.framebuffer));
}

TEST_F(RenderToTexture, AnIncompleteFramebufferKeepsNothing) {
  target t;
  forced_status = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT;
  CreateFrameBuffer(t.slice, t.framebuffer, t.renderbuffer);
  // A null slice also tells the destructor of t to do nothing.
  EXPECT_EQ(t.slice, nullptr);
  EXPECT_EQ(t.framebuffer, 0u);
  EXPECT_EQ(t.renderbuffer, 0u);
}

// The fresh target is a checkerboard: the composite shows it texel for texel at blur 0,
// and blurred, no texel keeps full black or white.
TEST_F(RenderToTexture, CompositeShowsTheTargetBlurredByTheUniform) {
  target t;
  CreateFrameBuffer(t.slice, t.framebuffer, t.renderbuffer);
  ASSERT_NE(t.slice, nullptr);
  for (double blur : {0.0, 1.0}) {
    SCOPED_TRACE(blur);
    gltest::reset_state();
    gltest::start_frame(true);
    debug_floats[0] = blur;
    // The arena and the window are both 640 x 480 here, so one texel falls on one pixel and the
    // checkerboard can be compared exactly.
    splut_texture(t.slice, true, screen);
    const std::vector<rgba> shown = gltest::read_pixels(0, 0, surfacew, surfaceh);
    int exact = 0, extreme = 0;
    for (int y = 0; y < surfaceh; y++)
      for (int x = 0; x < surfacew; x++) {
        const rgba c = shown[(size_t)y * surfacew + x];
        // White is expected where x + y is even, black where it is odd. The pattern is grey
        // throughout, so red stands for all three channels.
        exact += c.r == ((x + y) % 2 ? 0 : 255);
        extreme += c.r == 0 || c.r == 255;
      }
    if (blur == 0) EXPECT_EQ(exact, surfacew * surfaceh);
    else EXPECT_EQ(extreme, 0);
  }
  // TearDown does not reset this value, so it is done here.
  debug_floats[0] = 0;
}

static void world_with_bullets() {
  game_mode = 0;
  map_init();
  spaceinfo* s = &spaces[0];
  const cpRect bounds = li->level_bounds;
  // Five blocks in a row, 0.3 apart, from 0.6 left of bounds.x to 0.6 right of it.
  for (int i = 0; i < 5; i++)
    s->lives.push_back(make_block(s, li, cpRect{bounds.x + (i - 2) * 0.3, bounds.y, 0.04, 0.04},
                                  cpvzero, 0, 0xFFFFFFFF));
}

// The calls that pick where a frame draws and what it clears to.
static Calls target_calls(Calls calls) {
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [](const std::string& call) {
                               // rfind with position 0 tests for a prefix. A call is dropped when
                               // it has none of the three, and the rest keep their order.
                               return call.rfind("glBindFramebufferEXT", 0) != 0 &&
                                      call.rfind("glViewport", 0) != 0 &&
                                      call.rfind("glClearColor", 0) != 0;
                             }),
              calls.end());
  return calls;
}

TEST_F(RenderToTexture, PassReproducesTheDirectFrameAndGreysLaterClears) {
  ASSERT_NE(rtt_slice, nullptr) << "display start-up on the GLSL back end builds the target";
  EXPECT_EQ(last_pcode, 2);
  world_with_bullets();
  EXPECT_FALSE(di->render_to_texture) << "building a level turns the pass off";
  // Drawn with the pass off, as the picture to compare with; the same world is then drawn through
  // the target.
  const std::vector<rgba> direct = gltest::display_frame(true);

  di->render_to_texture = true;
  debug_floats[0] = 7;  // what the tuning wheel might have left
  gltest::prepare_frame(true);
  // Started after prepare_frame, so that only the calls of display are recorded.
  gltrace::start();
  display();
  const Calls calls = gltrace::stop();
  const std::vector<rgba> through = gltest::read_pixels(0, 0, surfacew, surfaceh);
  gl2 = false;
  // The pass has to replace the 7, or the composite would be blurred and differ from the direct
  // frame.
  EXPECT_EQ(debug_floats[0], 0.0);
  // The target is bound and given a black clear colour; the grey is set before the window is bound
  // again, and nothing sets black afterwards.
  EXPECT_EQ(target_calls(calls),
            (Calls{"glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, " + std::to_string(rtt_fb) + ")",
                   "glViewport(0, 0, 640, 480)", "glClearColor(0, 0, 0, 1)",
                   "glClearColor(0.15, 0.15, 0.15, 1)",
                   "glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0)", "glViewport(0, 0, 640, 480)"}));
  int off = 0, lit = 0;
  for (size_t i = 0; i < direct.size(); i++) {
    off += direct[i].r != through[i].r || direct[i].g != through[i].g ||
           direct[i].b != through[i].b;
    lit += direct[i].r || direct[i].g || direct[i].b;
  }
  // Two black frames would also agree, so enough lit pixels are required before the match means
  // anything.
  EXPECT_GT(lit, 1000);
  EXPECT_EQ(off, 0);

  // Without a view the window shows its clear colour, dark grey from now on.
  player_handler::end_all();
  const rgba grey = gltest::display_frame(true)[0];
  // 0.15 * 255 = 38.25, which is stored as 38.
  EXPECT_EQ(grey.r, 38);
  EXPECT_EQ(grey.g, 38);
  EXPECT_EQ(grey.b, 38);
}

TEST_F(RenderToTexture, WithoutATargetTheViewIsDrawnDirectly) {
  // Held aside without being freed, and put back below because later tests use the same target.
  subtexture_slice* kept = rtt_slice;
  rtt_slice = nullptr;  // what an incomplete framebuffer leaves
  world_with_bullets();
  di->render_to_texture = true;
  gltest::prepare_frame(true);
  gltrace::start();
  display();
  const Calls calls = gltrace::stop();
  rtt_slice = kept;
  // No bind, viewport or clear colour call at all: the view goes straight to the window.
  EXPECT_EQ(target_calls(calls), Calls{});
}

TEST_F(RenderToTexture, FixedFunctionStartUpBuildsNoTarget) {
  subtexture_slice* kept = rtt_slice;
  const int kept_code = last_pcode;
  rtt_slice = nullptr;
  // Together with the null slice, a marker that would change if this start-up built a target or
  // set a code.
  last_pcode = -1;
  gltrace::start();
  display_init();  // gl2 is false
  const Calls calls = gltrace::stop();
  EXPECT_EQ(rtt_slice, nullptr);
  EXPECT_EQ(last_pcode, -1);
  EXPECT_EQ(target_calls(calls), (Calls{"glClearColor(0, 0, 0, 1)"})) << "black, no target";
  rtt_slice = kept;
  last_pcode = kept_code;
}
