// Device names on the control menu with the real UI font: each on one line inside its
// button on the device screen, the same on the binding screen, whatever the name holds.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <GL/gl.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "automata/automaton.h"
#include "display/display.h"
#include "game/controls.h"
#include "game/program.h"
#include "gl/support/gl_window.h"
#include "gl/support/widget_frame.h"
#include "common/menu_reset.h"
#include "render/matrix.h"
#include "shell/resource.h"
#include "shell/shell.h"
#include "text/fit_line.h"
#include "text/font.h"
#include "text/texture_font.h"
#include "text/utf8.h"
#include "ui/container.h"
#include "ui/drawbutton.h"
#include "ui/menu.h"

namespace {

#define R "\xEF\xBF\xBD"
const std::string ellipsis = "\xE2\x80\xA6";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

// A name and how it reads on one line before any cut.
struct device {
  const char* what;
  std::string name, shown;
};

std::vector<device> devices() {
  std::string lines, lines_shown, controls = "Pad", controls_shown = "Pad";
  for (int i = 1; i <= 200; i++) {
    lines += "Line " + std::to_string(i) + "\n";
    lines_shown += "Line " + std::to_string(i) + R;
  }
  for (int c = 1; c < 0x20; c++) {
    controls += (char)c;
    controls_shown += R;
  }
  controls += "\x7F" "end";
  controls_shown += R "end";
  const std::string wide = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // two, three, four bytes
  return {
      {"short", "Pad 2", "Pad 2"},
      {"200 lines", lines, lines_shown},
      {"controls", controls, controls_shown},
      {"100,000 bytes", repeat("Joystick ", 100000 / 9), repeat("Joystick ", 100000 / 9)},
      {"multi-byte", repeat(wide, 200), repeat(wide, 200)},
      {"ill-formed", repeat("Pad \xFF", 1000), repeat("Pad " R, 1000)},
  };
}

// The UI font's face, counting what it is asked to measure.
class counting_font : public vell::FTTextureFont {
 public:
  using vell::FTTextureFont::FTTextureFont;
  using vell::FTTextureFont::BBox;
  FTBBox BBox(const char* s, const int len, FTPoint position, FTPoint spacing) override {
    measures++;
    longest = std::max(longest, len < 0 ? strlen(s) : (size_t)len);
    return vell::FTTextureFont::BBox(s, len, position, spacing);
  }
  size_t measures = 0, longest = 0;  // bytes
};

float button_pixels() {
  return button_width * surfaceh * 0.5f;
}

class DeviceLabels : public WidgetFrame {
 protected:
  void SetUp() override {
    WidgetFrame::SetUp();
    want = 0;
    current_player = 0;
    current_joystick = -1;
  }
  void TearDown() override {
    menu_reset();
    WidgetFrame::TearDown();
  }
  static void show(int screen, int joystick = -1) {
    current_joystick = joystick;
    want = screen;
    wantClearUi = menu_open();
    program_interface();
  }
  // show, with the text measured through font.
  static void show_measured(counting_font& font, int screen) {
    font.FaceSize(uiFont->FaceSize(), 72);
    FTFont* const own = uiFont;
    uiFont = &font;
    show(screen);
    uiFont = own;
  }
  // The window rows (origin bottom left) that hold light pixels: text or a lit box.
  static std::vector<int> lit_rows() {
    glClear(GL_COLOR_BUFFER_BIT);
    cp53SpaceHashEachStatic(uiSpace, drawButton, nullptr);
    std::vector<gltest::rgba> pixels = gltest::read_pixels(0, 0, surfacew, surfaceh);
    std::vector<int> rows;
    for (int y = 0; y < surfaceh; y++)
      for (int x = 0; x < surfacew; x++)
        if (pixels[(size_t)y * surfacew + x].r > 100) {
          rows.push_back(y);
          break;
        }
    return rows;
  }
};

// Open Sans has both marks; the font's own repair draws the same one.
TEST_F(DeviceLabels, TheFaceHasTheMarkAndTheEllipsis) {
  char path[512];
  internalPath(path, "DroidSans.ttf", 0, 0);
  FT_Library library = nullptr;
  ASSERT_EQ(0, FT_Init_FreeType(&library));
  FT_Face face = nullptr;
  ASSERT_EQ(0, FT_New_Face(library, path, 0, &face));
  EXPECT_NE(0u, FT_Get_Char_Index(face, 0xFFFD));
  EXPECT_NE(0u, FT_Get_Char_Index(face, 0x2026));
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  EXPECT_STREQ(R, static_cast<vell::FTTextureFont*>(uiFont)->Replacement());
}

TEST_F(DeviceLabels, EachNameIsOneLineThatFitsItsButtonOnBothScreens) {
  const std::vector<device> all = devices();
  for (const device& d : all) joysticks.push_back({d.name});
  // Names of 100,000 bytes or 200 lines cost each button a few measurements of no more
  // than a line's most characters, never a pass over the whole name.
  char path[512];
  internalPath(path, "DroidSans.ttf", 0, 0);
  counting_font font(path);
  show_measured(font, WANT_DEVICES);
  const size_t buttons = all.size() + 1;  // and the keyboard's
  EXPECT_LE(font.measures, buttons * 10);
  EXPECT_LE(font.longest, 4 * (size_t)(fit_line_characters + 1));
  for (size_t i = 0; i < all.size(); i++) EXPECT_EQ(joysticks[i].name, all[i].name);

  std::vector<std::string> labels;
  for (size_t i = 0; i < all.size(); i++) labels.push_back(columns[0]->children[2 + i]->label);
  for (size_t i = 0; i < all.size(); i++) {
    const device& d = all[i];
    const std::string& label = labels[i];
    SCOPED_TRACE(d.what);
    std::string scratch;
    EXPECT_EQ(label.c_str(), utf8_repaired(label.c_str(), -1, "?", scratch)) << "ill-formed";
    int controls = 0;
    for (unsigned char b : label) controls += b < 0x20 || b == 0x7F;
    EXPECT_EQ(0, controls);
    EXPECT_LE(textPixelWidth(label.c_str()), button_pixels());
    EXPECT_LE(label.size(), 600u) << "a frame would draw far more than a button holds";
    if (textPixelWidth(d.shown.c_str()) <= button_pixels()) {
      EXPECT_EQ(d.shown, label);
    } else {
      // The longest prefix that fits, whole characters only, then the ellipsis.
      ASSERT_GT(label.size(), ellipsis.size());
      ASSERT_EQ(ellipsis, label.substr(label.size() - ellipsis.size()));
      const std::string kept = label.substr(0, label.size() - ellipsis.size());
      ASSERT_EQ(d.shown.substr(0, kept.size()), kept);
      size_t next = kept.size() + 1;
      while (next < d.shown.size() && ((unsigned char)d.shown[next] & 0xC0) == 0x80) next++;
      EXPECT_GT(textPixelWidth((d.shown.substr(0, next) + ellipsis).c_str()), button_pixels())
          << "cut shorter than it needs";
    }
    show(WANT_BINDINGS, (int)i);
    EXPECT_EQ(label, columns[0]->children[1]->label);
    show(WANT_DEVICES);
  }
}

// Nothing of a 200-line name is drawn beyond the rows of its own screen's widgets.
TEST_F(DeviceLabels, ALongNameDrawsNothingOutsideTheMenu) {
  const std::vector<device> all = devices();
  joysticks.push_back({all[1].name});
  joysticks.push_back({"Pad"});
  for (int screen : {WANT_DEVICES, WANT_BINDINGS}) {
    SCOPED_TRACE(screen == WANT_DEVICES ? "devices" : "bindings");
    show(screen, 0);
    const ContainerBase* c = columns[0];
    const double half = screen == WANT_DEVICES ? button_height / 2 : uiFontHeight / surfaceh;
    const double top = c->children.front()->y + half, bottom = c->children.back()->y - half;
    std::vector<int> outside;
    for (int y : lit_rows()) {
      const double uy = (y + 0.5 - surfaceh / 2.0) / (surfaceh / 2.0);
      if (uy > top || uy < bottom) outside.push_back(y);
    }
    EXPECT_TRUE(outside.empty()) << outside.size() << " window rows with light pixels, from "
                                 << outside.front();
  }
}

#undef R

}  // namespace
