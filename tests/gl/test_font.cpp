// The UI font on its texture glyphs: where glyphs land in their atlas, what text does
// to the pixels under it, where drawText puts it, and that warm text allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "render/glstate.h"
#include "render/immediate.h"
#include "render/matrix.h"
#include "shell/resource.h"
#include "shell/shell.h"
#include "text/font.h"
#include "text/texture_font.h"
#include "gl/support/gl_trace.h"
#include "gl/support/gl_window.h"

using gltest::rgba;

#include "common/alloc_count.h"
#include "common/utf8_cases.h"

namespace {

const int kW = 400, kH = 300;  // a 16-pixel UI font

struct box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive, window pixels
  bool empty() const { return x1 < 0; }
  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  void add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

std::vector<rgba> window_pixels() {
  return gltest::read_pixels(0, 0, kW, kH);
}

// Where the pixels differ from the background.
box ink(const std::vector<rgba>& pixels, rgba background) {
  box b;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++)
      if (!(pixels[(size_t)y * kW + x] == background)) b.add(x, y);
  return b;
}

std::string font_path() {
  char path[512];
  internalPath(path, "DroidSans.ttf", 0, 0);
  return path;
}

class Font : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool opened = false;  // once for every suite derived from this one
    if (opened) return;
    opened = true;
    gltest::open_window(kW, kH);
    gltest::reset_state();
    text_init();
  }
  void SetUp() override {
    gltest::start_blended_frame();
  }
  void clear(float grey) {
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The ink of s drawn by drawText on white, in black.
  box drawn(const std::string& s, double x, double y, double angle, bool centre_h,
            bool centre_v) {
    clear(1);
    ftglColor4f(0, 0, 0, 1);
    drawText(s, x, y, angle, centre_h, centre_v);
    return ink(window_pixels(), {255, 255, 255, 255});
  }
};

// Texels of the atlas, row 0 first.
std::vector<rgba> atlas_texels(GLuint texture, int w, int h) {
  std::vector<rgba> texels((size_t)w * h);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texels;
}

TEST_F(Font, FirstGlyphAfterEachSizeChangeLandsAtThreeThreePremultiplied) {
  vell::FTTextureFont font(font_path().c_str());
  ASSERT_EQ(0, font.Error());
  for (unsigned size : {18u, 25u}) {
    SCOPED_TRACE(size);
    std::vector<GLuint> before = font.Textures();
    ASSERT_TRUE(font.FaceSize(size));
    for (GLuint old : before) EXPECT_FALSE(glIsTexture(old)) << "atlas " << old << " kept";
    EXPECT_TRUE(font.Textures().empty());

    float llx, lly, llz, urx, ury, urz;
    font.BBox("H", llx, lly, llz, urx, ury, urz);  // measuring makes the glyph
    ASSERT_EQ(1u, font.Textures().size());
    const int w = font.TextureWidth(), h = font.TextureHeight();
    std::vector<rgba> texels = atlas_texels(font.Textures()[0], w, h);
    box covered;
    bool premultiplied = true;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        const rgba t = texels[(size_t)y * w + x];
        if (t.a) covered.add(x, y);
        premultiplied = premultiplied && t.r == t.a && t.g == t.a && t.b == t.a;
      }
    EXPECT_TRUE(premultiplied);
    ASSERT_FALSE(covered.empty());
    EXPECT_EQ(3, covered.x0);
    EXPECT_EQ(3, covered.y0);
    // 'H' is two stems and a bar: as wide and as tall as its box, give or take a pixel.
    EXPECT_NEAR(urx - llx, covered.width(), 1.5);
    EXPECT_NEAR(ury - lly, covered.height(), 1.5);
  }
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(1, alignment);
}

TEST_F(Font, BlackTextOverWhiteDarkensOnlyTheGlyphCells) {
  clear(1);
  gltest::pixel_projection();
  tqTranslatef(40, 100, 0);
  ftglColor4f(0, 0, 0, 1);
  uiFont->Render("Hi");
  std::vector<rgba> pixels = window_pixels();

  float llx, lly, llz, urx, ury, urz;
  uiFont->BBox("Hi", llx, lly, llz, urx, ury, urz);
  box glyphs;
  glyphs.add(40 + (int)llx - 1, 100 + (int)lly - 1);
  glyphs.add(40 + (int)urx + 1, 100 + (int)ury + 1);

  int dark = 0, white_inside = 0;
  for (int y = 0; y < kH; y++)
    for (int x = 0; x < kW; x++) {
      const rgba p = pixels[(size_t)y * kW + x];
      ASSERT_TRUE(p.r == p.g && p.g == p.b) << "not grey at " << x << ", " << y << ": " << p;
      if (p.r < 64) dark++;
      if (p.r == 255) {
        if (glyphs.holds(x, y)) white_inside++;
      } else {
        ASSERT_TRUE(glyphs.holds(x, y)) << "darkened outside the glyphs at " << x << ", " << y;
      }
    }
  EXPECT_GT(dark, 20);
  // No box: between and around the strokes the paper stays white.
  EXPECT_GT(white_inside, glyphs.width() * glyphs.height() / 3);
}

struct colour_case {
  const char* name;
  float r, g, b;
};

void PrintTo(const colour_case& c, std::ostream* os) {
  *os << c.name;
}

class ColouredText : public Font, public ::testing::WithParamInterface<colour_case> {};

TEST_P(ColouredText, DrawsGlyphsNotBoxes) {
  const colour_case c = GetParam();
  clear(0);
  gltest::pixel_projection();
  tqTranslatef(40, 100, 0);
  ftglColor4f(c.r, c.g, c.b, 1);
  uiFont->Render("H");
  std::vector<rgba> pixels = window_pixels();
  box lit = ink(pixels, {0, 0, 0, 255});
  ASSERT_FALSE(lit.empty());

  int bright = 0, black_inside = 0;
  for (int y = lit.y0; y <= lit.y1; y++)
    for (int x = lit.x0; x <= lit.x1; x++) {
      const rgba p = pixels[(size_t)y * kW + x];
      if (p == rgba{0, 0, 0, 255}) black_inside++;
      if (std::max({p.r, p.g, p.b}) > 200) bright++;
      // The colour scaled by the coverage, nothing else.
      EXPECT_NEAR(p.r * c.g, p.g * c.r, 2) << x << ", " << y << ": " << p;
      EXPECT_NEAR(p.r * c.b, p.b * c.r, 2) << x << ", " << y << ": " << p;
    }
  EXPECT_GT(bright, 20);
  // The gap between the stems of the H stays black.
  EXPECT_GT(black_inside, lit.width() * lit.height() / 4);
}

INSTANTIATE_TEST_SUITE_P(Colours, ColouredText,
                         testing::Values(colour_case{"White", 1, 1, 1},
                                         colour_case{"Red", 1, 0, 0}),
                         [](const testing::TestParamInfo<colour_case>& each) {
                           return each.param.name;
                         });

TEST_F(Font, DrawTextLeavesBothMatricesAndItsPlaceIsTheWindowsOwn) {
  const box plain = drawn("Hx", 0.25, -0.5, 0, false, false);
  ASSERT_FALSE(plain.empty());

  // Under a camera: a different projection and a moved, turned, scaled model-view.
  goOrtho();
  tqTranslatef(0.3f, -0.2f, 0);
  tqRotatef(30, 0, 0, 1);
  tqScalef(2, 2, 1);
  float projection[16], modelview[16], projection_after[16], modelview_after[16];
  tqMatrixFetch(projection, modelview, nullptr);
  const box under_camera = drawn("Hx", 0.25, -0.5, 0, false, false);
  tqMatrixFetch(projection_after, modelview_after, nullptr);

  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(projection[i], projection_after[i]) << i;
    EXPECT_EQ(modelview[i], modelview_after[i]) << i;
  }
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(GL_MODELVIEW, mode);
  EXPECT_EQ((GLenum)GL_MODELVIEW, glemu::ctx->mode);

  EXPECT_EQ(plain.x0, under_camera.x0);
  EXPECT_EQ(plain.y0, under_camera.y0);
  EXPECT_EQ(plain.x1, under_camera.x1);
  EXPECT_EQ(plain.y1, under_camera.y1);
  // The anchor (0.25, -0.5) is kH / 2 pixels per unit from the centre; ink starts there.
  EXPECT_NEAR(kW / 2 + 0.25 * kH / 2, plain.x0, 3);
}

TEST_F(Font, CentringShiftsByHalfTheBoxAndHalfALine) {
  const std::string s = "HHH";
  float llx, lly, llz, urx, ury, urz;
  uiFont->BBox(s.c_str(), llx, lly, llz, urx, ury, urz);
  const box plain = drawn(s, 0, 0, 0, false, false);
  const box across = drawn(s, 0, 0, 0, true, false);
  const box down = drawn(s, 0, 0, 0, false, true);
  ASSERT_FALSE(plain.empty());

  EXPECT_NEAR(-(urx - llx) / 2, across.x0 - plain.x0, 1);
  EXPECT_EQ(plain.y0, across.y0);
  EXPECT_NEAR(-uiFontHeight / 2, down.y0 - plain.y0, 1);
  EXPECT_EQ(plain.x0, down.x0);

  EXPECT_TRUE(drawn("", 0, 0, 0, true, true).empty());

  // Turned a quarter counter-clockwise, the string runs upwards from the anchor, its
  // letters on their backs to the left of it.
  const box up = drawn(s, 0, 0, 90, false, false);
  EXPECT_GT(up.height(), 2 * up.width());
  EXPECT_NEAR(kH / 2, up.y0, 3);
  EXPECT_LE(up.x1, kW / 2);
}

// With atlases of 64 x 64 the alphabet fills rows, wraps and takes several atlases, and
// draws as it does from one atlas; a string that alternates atlases binds at each change.
TEST_F(Font, ASmallAtlasLimitWrapsRowsAndTakesNewAtlases) {
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  vell::FTTextureFont small(font_path().c_str()), large(font_path().c_str());
  small.LimitTextureSize(64);
  std::vector<rgba> drawn[2];
  int i = 0;
  for (vell::FTTextureFont* font : {&small, &large}) {
    ASSERT_TRUE(font->FaceSize(18));
    clear(1);
    gltest::pixel_projection();
    tqTranslatef(10, 100, 0);
    ftglColor4f(0, 0, 0, 1);
    font->Render(alphabet);
    drawn[i++] = window_pixels();
  }
  EXPECT_GE(small.Textures().size(), 3u);
  EXPECT_EQ(large.Textures().size(), 1u);
  EXPECT_EQ(small.TextureWidth(), 64);
  EXPECT_LE(small.TextureHeight(), 64);
  int off = 0;
  for (size_t p = 0; p < drawn[0].size(); p++)
    off += abs(drawn[0][p].r - drawn[1][p].r) > 2;
  EXPECT_EQ(off, 0);
  EXPECT_FALSE(ink(drawn[0], {255, 255, 255, 255}).empty());

  gltrace::start();
  small.Render("AZAZ");
  std::vector<std::string> calls = gltrace::stop();
  EXPECT_EQ(4, std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
              return call.rfind("glBindTexture(", 0) == 0;
            }));
}

TEST_F(Font, AWarmStringBindsItsAtlasOnceAndAllocatesNothing) {
  const std::string banner = "PLAYER 1 WIN   score 12 : 34";
  ftglColor4f(1, 1, 1, 1);
  drawText(banner, -0.9, 0.8, 0, false, false);  // makes the glyphs
  drawText(banner, 0, 0, 15, true, true);

  gltrace::start();
  drawText(banner, -0.9, 0.8, 0, false, false);
  std::vector<std::string> calls = gltrace::stop();
  EXPECT_EQ(1, std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
              return call.rfind("glBindTexture(", 0) == 0;
            }));

  allocations = 0;
  counting = true;
  for (int frame = 0; frame < 50; frame++) {
    drawText(banner, -0.9, 0.8, 0, false, false);
    drawText(banner, 0, 0, 15, true, true);
  }
  counting = false;
  EXPECT_EQ(0, allocations);
}

// Text that is not UTF-8 (a joystick's name, say) draws one glyph per ill-formed
// sequence, the face's U+FFFD, and measures as that text would.
TEST_F(Font, IllFormedTextDrawsAndMeasuresAsReplacementGlyphs) {
  EXPECT_STREQ("\xEF\xBF\xBD", dynamic_cast<vell::FTTextureFont&>(*uiFont).Replacement());
  ftglColor4f(1, 1, 1, 1);
  for (const utf8_case& c : utf8_cases()) {
    std::string bytes;
    for (unsigned char b : c.text) bytes += std::to_string(b) + " ";
    SCOPED_TRACE(bytes);
    gltrace::start();
    drawText(c.text, 0, 0, 0, true, true);
    gltrace::stop();
    EXPECT_EQ(c.glyphs, (int)gltrace::draws().size());
    EXPECT_EQ(textPixelWidth(c.read_as.c_str()), textPixelWidth(c.text.c_str()));
    EXPECT_EQ(uiFont->Advance(c.read_as.c_str()), uiFont->Advance(c.text.c_str()));
  }

  // Wide text: code points, so surrogates and values past U+10FFFF are ill-formed.
  const wchar_t wide[] = {L'a', 0xD800, 0x110000, 0x7FFFFFFF, 0};
  const wchar_t read_as[] = {L'a', 0xFFFD, 0xFFFD, 0xFFFD, 0};
  gltrace::start();
  uiFont->Render(wide);
  gltrace::stop();
  EXPECT_EQ(4u, gltrace::draws().size());
  EXPECT_EQ(uiFont->Advance(read_as), uiFont->Advance(wide));
  float l0, l1, l2, u0, u1, u2, r0, r1, r2, v0, v1, v2;
  uiFont->BBox(wide, l0, l1, l2, u0, u1, u2);
  uiFont->BBox(read_as, r0, r1, r2, v0, v1, v2);
  EXPECT_EQ(r0, l0);
  EXPECT_EQ(v0, u0);
}

}  // namespace
