// A GL test of widgets: the window and the UI font once per suite, and for each test a
// frame as the display starts one (premultiplied blending, the UI projection) with a
// fresh UI space.
#ifndef VELL_TEST_GL_WIDGET_FRAME_H
#define VELL_TEST_GL_WIDGET_FRAME_H

#include <gtest/gtest.h>

#include <GL/gl.h>

#include "game/program.h"
#include "gl/support/gl_window.h"
#include "render/matrix.h"
#include "text/font.h"
#include "ui/widget.h"

class WidgetFrame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gltest::open_window(640, 480);
    gltest::reset_state();
    text_init();
  }
  void SetUp() override {
    gltest::start_blended_frame();
    goOrtho();
    tqLoadIdentity();
    uiSpace = cp53SpaceNew();
  }
  void TearDown() override {
    KeyboardControl::focus = nullptr;
    cp53SpaceFree(uiSpace);
    uiSpace = nullptr;
  }
};

#endif
