// Widgets against a real GL context: the shared check-box icons and what drawButton
// puts on the screen.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "game/program.h"
#include "gl/support/gl_window.h"
#include "gl/support/widget_frame.h"
#include "render/matrix.h"
#include "shell/shell.h"
#include "text/font.h"
#include "texture/slice.h"
#include "ui/container.h"
#include "ui/drawbutton.h"
#include "ui/widget.h"

namespace {

using gltest::pixel;
using gltest::rgba;

// The window pixel (origin bottom left) at a point in UI units.
rgba at(double x, double y) {
  return pixel((int)(surfacew / 2 + x * surfaceh / 2), (int)(surfaceh / 2 + y * surfaceh / 2));
}

class WidgetDrawing : public WidgetFrame {
 protected:
  static void draw_all() { cp53SpaceHashEachStatic(uiSpace, drawButton, nullptr); }
};

TEST_F(WidgetDrawing, CheckIconsAreLoadedOnceAndShared) {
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

TEST_F(WidgetDrawing, BoxedLabelAndFocusedFieldColours) {
  ContainerBase column(uiSpace, 0);
  ControlBase* label = new ControlBase("Hi", true);
  WheelControl* field = new WheelControl(5, 0, 10, 1);
  ControlBase* hidden = new ControlBase("gone", true);
  for (ControlBase* w : std::initializer_list<ControlBase*>{label, field, hidden}) column.add(w);
  column.commit();
  hidden->hidden = true;
  field->click();
  draw_all();

  double edge = -button_width / 2 + 0.02;  // inside the box, clear of the text
  EXPECT_EQ(at(edge, label->y), (rgba{63, 63, 63, 255}));    // 0.25 grey at 0.75
  EXPECT_EQ(at(edge, field->y), (rgba{127, 127, 255, 255}));  // the focus colour
  EXPECT_EQ(at(edge, hidden->y), (rgba{0, 0, 0, 255}));
  EXPECT_EQ(at(0, hidden->y), (rgba{0, 0, 0, 255}));

  // The label's text, in its colour, across the middle of the box: grey pixels at least
  // half covered by the white ink (the face's stems are thinner than two pixels).
  int white = 0;
  int y = (int)(surfaceh / 2 + label->y * surfaceh / 2);
  for (const rgba& c : gltest::read_pixels(surfacew / 2 - 40, y - 8, 80, 16))
    white += c.r > 150 && c.r == c.g && c.g == c.b;
  EXPECT_GT(white, 10);
}

TEST_F(WidgetDrawing, IconWithoutLabelIsCentred) {
  ContainerBase column(uiSpace, 0);
  CheckControl* box = new CheckControl("", true, nullptr);
  column.add(box);
  column.commit();
  box->click();
  draw_all();
  float side = button_height - 2 * (button_height / 18);
  // Texel column 1 is the icon's white frame; the middle of the tick is green.
  EXPECT_EQ(at(-side / 2 + 1.5 * side / 16, 0), (rgba{255, 255, 255, 255}));
  rgba tick = at(-side / 2 + 6.5 * side / 16, side / 2 - 11.5 * side / 16);
  EXPECT_EQ(tick, (rgba{120, 230, 120, 255}));
  EXPECT_EQ(at(-button_width / 2 + 0.01, 0), (rgba{63, 63, 63, 255}));
}

}  // namespace
