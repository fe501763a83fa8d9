// A window made again (a new GL context under SDL 1.2) draws the same frame as before.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <SDL.h>

#include <vector>

#include "render/immediate.h"
#include "shell/shell.h"
#include "text/font.h"
#include "gl/support/gl_window.h"

using gltest::rgba;

namespace {

// White, then a line of black text in the middle, as a frame of the game finds the state
// (vertex array on through the record, nothing else reset).
std::vector<rgba> frame() {
  gltest::start_frame(false);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ftglColor4f(0, 0, 0, 1);
  drawText("Get ready", 0, 0, 0, true, true);
  return gltest::read_pixels(0, 0, surfacew, surfaceh);
}

size_t inked(const std::vector<rgba>& pixels) {
  size_t n = 0;
  for (const rgba& p : pixels) n += !(p == rgba{255, 255, 255, 255});
  return n;
}

TEST(RecreateSurface, TheNextFrameIsTheSameAsTheLast) {
  fullscreenw = 400;  // a window of 800 x 600, both times
  fullscreenh = 300;
  // SDL keeps the GL context when only the size or full-screen flag changes; a frameless
  // window first makes the next mode a new window with a new context, as other
  // platforms do for every mode.
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0);
  ASSERT_TRUE(SDL_SetVideoMode(800, 600, 0, SDL_OPENGL | SDL_NOFRAME));
  surfacew = 800;
  surfaceh = 600;
  aspect = 0.75;
  glViewport(0, 0, 800, 600);
  gltest::reset_state();
  const GLXContext first = glXGetCurrentContext();
  initGLBasic();
  text_init();
  const std::vector<rgba> before = frame();
  ASSERT_GT(inked(before), 100u);

  recreate_surface(true);
  ASSERT_NE(glXGetCurrentContext(), first);
  ASSERT_EQ(surfacew, 800);
  ASSERT_EQ(surfaceh, 600);
  const std::vector<rgba> after = frame();
  EXPECT_EQ(inked(after), inked(before));
  EXPECT_TRUE(after == before);
}

}  // namespace
