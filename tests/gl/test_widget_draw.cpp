// Widgets against a real GL context: the shared check-box icons.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "gl/support/gl_window.h"
#include "texture/slice.h"
#include "ui/widget.h"

namespace {

TEST(CheckIcons, LoadedOnceAndSharedByEveryCheckBox) {
  gltest::open_window(320, 240);
  EXPECT_EQ(iChecked, nullptr);
  CheckControl* a = new CheckControl("a", true, nullptr);
  ASSERT_NE(iChecked, nullptr);
  ASSERT_NE(iUnchecked, nullptr);
  texture_slice* checked = iChecked;
  EXPECT_EQ(a->image, iUnchecked);
  EXPECT_TRUE(a->imageSet);
  EXPECT_FALSE(a->lit);
  EXPECT_EQ(iChecked->w, 16);
  EXPECT_TRUE(glIsTexture(iChecked->texture) && glIsTexture(iUnchecked->texture));
  GLint filter = 0;
  glBindTexture(GL_TEXTURE_2D, iChecked->texture);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
  a->click();
  EXPECT_EQ(a->image, iChecked);
  CheckControl b("b", true, nullptr);
  EXPECT_EQ(iChecked, checked);
  delete a;  // the icons outlive every check box
  EXPECT_TRUE(glIsTexture(iChecked->texture));
  EXPECT_EQ(b.image, iUnchecked);
}

}  // namespace
