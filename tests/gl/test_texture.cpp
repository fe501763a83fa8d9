// Texture uploads and the atlas loader against a real GL context.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <lodepng.h>

#include "gl/support/gl_window_texture.h"
#include "shell/platform.h"
#include "shell/resource.h"
#include "texture/atlas.h"

// Level 0 of a texture as GL returns it: rows of side texels, four bytes each. With side 5, at(1,
// 2) starts at byte (5 + 2) * 4 = 28.
struct texels {
  int side = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int row, int column) const {
    return &rgba[((size_t)row * side + column) * 4];
  }
};

// The size is asked of GL and not passed in, so a wrong upload size shows up here. at() steps by a
// single side, hence the check that the texture is square. The texture stays bound afterwards.
static texels read_back(GLuint name) {
  texels out;
  glBindTexture(GL_TEXTURE_2D, name);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, h);
  out.side = w;
  out.rgba.resize((size_t)w * h * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  return out;
}

// GL answers for the bound texture, so the name is bound first and stays bound.
static GLint parameter(GLuint name, GLenum which) {
  glBindTexture(GL_TEXTURE_2D, name);
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, which, &value);
  return value;
}

static void expect_bytes(const unsigned char* t, int r, int g, int b, int a) {
  EXPECT_EQ(t[0], r);
  EXPECT_EQ(t[1], g);
  EXPECT_EQ(t[2], b);
  EXPECT_EQ(t[3], a);
}

// Fixture files go into the resource folder, since the loader finds everything by
// resource name; all carry the prefix "gltest-texture-" and are removed afterwards.
class TextureGL : public ::testing::Test {
 protected:
  // Full paths of the fixture files, unlinked by TearDown.
  std::vector<std::string> made;

  void SetUp() override {
    // In this style a death test starts the program afresh and runs the test again up to its
    // EXPECT_EXIT. The child therefore goes through SetUp and opens its own window instead of
    // inheriting a forked GL context, and it writes the fixture files again under the same names.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    texture_test_window();
    ASSERT_NE(platform_resource_dir(), nullptr);
  }
  void TearDown() override {
    for (const std::string& f : made) unlink(f.c_str());
  }
  // Only builds the path and records it for removal; the caller writes the file.
  std::string resource(const std::string& name) {
    std::string path = std::string(platform_resource_dir()) + "/" + name;
    made.push_back(path);
    return path;
  }
  // Takes rows of R, G, B, A bytes, w * h * 4 in all. The full path returned suits load() and
  // consume(), while atlas_load() and the dictionaries take the bare name.
  std::string png(const std::string& name, unsigned w, unsigned h,
                  std::vector<unsigned char> rgba) {
    std::string path = resource(name);
    EXPECT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), w, h), 0u);
    return path;
  }
  std::string text(const std::string& name, const std::string& content) {
    std::string path = resource(name);
    FILE* f = fopen(path.c_str(), "wb");
    fputs(content.c_str(), f);
    fclose(f);
    return path;
  }
};

TEST_F(TextureGL, ImageIsCentredInATransparentSquare) {
  struct shape {
    int w, h, row_offset, column_offset;
  };
  // An offset is half the missing length, rounded down. For 1 x 4 the side is 4 and the column
  // offset (4 - 1) / 2 = 1, leaving one clear column on the left and two on the right.
  const shape shapes[] = {{3, 1, 1, 0}, {1, 4, 0, 1}, {5, 2, 1, 0}, {2, 2, 0, 0}, {2, 5, 0, 1}};
  for (const shape& s : shapes) {
    SCOPED_TRACE(testing::Message() << s.w << " x " << s.h);
    texture_slice t;
    t.init(s.w, s.h);
    // Each pixel carries its own position, so a swapped axis or a shifted row shows in the bytes.
    // Pixel (2, 0) is 3, 1, 200, 255. The slice is indexed [x][y], the texels read back by row and
    // column.
    for (int x = 0; x < s.w; x++)
      for (int y = 0; y < s.h; y++) t.pixels[x][y] = (x + 1) << 24 | (y + 1) << 16 | 200 << 8 | 255;
    t.construct();
    texels got = read_back(t.texture);
    int side = std::max(s.w, s.h);
    ASSERT_EQ(got.side, side);
    // The whole square is visited, so the padding is checked to be zero in all four bytes as well.
    for (int row = 0; row < side; row++) {
      for (int column = 0; column < side; column++) {
        int x = column - s.column_offset, y = row - s.row_offset;
        if (x >= 0 && x < s.w && y >= 0 && y < s.h)
          expect_bytes(got.at(row, column), x + 1, y + 1, 200, 255);
        else
          expect_bytes(got.at(row, column), 0, 0, 0, 0);
      }
    }
  }
}

TEST_F(TextureGL, LoadedPixelWordUploadsAsTheFileBytes) {
  std::string path = png("gltest-texture-word.png", 1, 1, {10, 20, 30, 40});
  texture_slice t;
  t.load(path.c_str());
  EXPECT_TRUE(t.constructed);
  // Red sits in the highest byte and alpha in the lowest: 10, 20, 30, 40 are 0A, 14, 1E, 28 in
  // hex.
  EXPECT_EQ(t.pixels[0][0], 0x0A141E28u);
  expect_bytes(read_back(t.texture).at(0, 0), 10, 20, 30, 40);
}

TEST_F(TextureGL, OnlyTheSmoothMarkerMagnifiesLinearly) {
  texture_slice plain, smooth;
  plain.init(1, 1);
  smooth.init(1, 1);
  plain.pixels[0][0] = smooth.pixels[0][0] = 255;
  // The marker stands in the field that construct() later fills with the GL name, so it must be
  // set before the first upload.
  smooth.texture = TEXTURE_SMOOTH;
  plain.construct();
  smooth.construct();
  EXPECT_EQ(parameter(plain.texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
  EXPECT_EQ(parameter(smooth.texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  for (GLuint name : {plain.texture, smooth.texture}) {
    EXPECT_EQ(parameter(name, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(name, GL_TEXTURE_WRAP_T), GL_REPEAT);
  }
  // A second upload finds a real name where the marker was.
  smooth.construct();
  EXPECT_EQ(parameter(smooth.texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

// The text screen's font asks for it; it must survive the upload into a new context.
TEST_F(TextureGL, NearestMinificationHoldsThroughEveryUpload) {
  texture_slice font;
  font.init(1, 1);
  font.pixels[0][0] = 255;
  // Unlike the smooth marker this has a field of its own, which an upload does not overwrite, so
  // the second pass must give the same filter.
  font.min_filter = GL_NEAREST;
  for (int upload = 0; upload < 2; upload++) {
    font.construct();
    EXPECT_EQ(parameter(font.texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST) << upload;
    EXPECT_EQ(parameter(font.texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST) << upload;
  }
}

TEST_F(TextureGL, RegistryHoldsEachConstructedSliceOnceUntilItGoes) {
  auto& registry = texture_slice::reconstruct_registry;
  size_t before = registry.size();
  texture_slice* t = new texture_slice;
  t->init(2, 1);
  t->pixels[0][0] = t->pixels[1][0] = 255;
  // init() alone does not register a slice; the first construct() does.
  EXPECT_EQ(registry.count(t), 0u);
  t->construct();
  GLuint first = t->texture;
  t->construct();
  GLuint last = t->texture;
  // The second upload gets a new GL name, yet the registry still has one entry, because its key is
  // the slice and not the name.
  EXPECT_NE(first, last);
  EXPECT_EQ(registry.size(), before + 1);
  ASSERT_EQ(registry.count(t), 1u);
  EXPECT_EQ(registry[t], t);
  EXPECT_TRUE(glIsTexture(last));

  subtexture_slice* sprite = t->asub(0, 0, 1, 1);
  delete sprite;  // shares the name: deletes nothing
  EXPECT_TRUE(glIsTexture(last));
  EXPECT_EQ(registry.size(), before + 1);

  // The slice owns the name: deleting it removes both the registry entry and the GL texture.
  delete t;
  EXPECT_EQ(registry.size(), before);
  EXPECT_EQ(registry.count(t), 0u);
  EXPECT_FALSE(glIsTexture(last));
}

TEST_F(TextureGL, ShippedDictionaryGivesBothPagesAndTheirSprites) {
  atlas_map atlases = atlas_load("atlasDictionary.xml");
  texture_atlas* interface = atlas_require(atlases, "interface-1.png");
  texture_atlas* glows = atlas_require(atlases, "glows-1.png");
  for (const char* name : {"player_over", "box_health"}) {
    ASSERT_EQ(interface->subs.count(name), 1u) << name;
    // A sprite has no texture of its own but refers to its page's name, so drawing it binds the
    // whole page.
    EXPECT_EQ(interface->subs[name]->texture, interface->slice->texture);
  }
  for (const char* name : {"blur8", "blur16", "blur32"}) {
    ASSERT_EQ(glows->subs.count(name), 1u) << name;
    EXPECT_EQ(glows->subs[name]->texture, glows->slice->texture);
  }
  subtexture_slice* blur32 = glows->subs["blur32"];
  EXPECT_EQ(blur32->left, 0.0f);
  EXPECT_EQ(blur32->right, 0.5f);
  EXPECT_EQ(blur32->bottom, 0.5f);
  EXPECT_EQ(parameter(glows->slice->texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(parameter(interface->slice->texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);

  // The glow page reaches GL as (0, R, G, B) of its file: premultiplied, alpha never
  // below a colour byte, and brightest at the centre of the largest glow.
  char path[512];
  // The same file is read again into a plain slice, which serves as the reference for the bytes in
  // GL.
  internalPath(path, "glows-1.png", 0, 0);
  slice file;
  file.consume(path, false);
  texels got = read_back(glows->slice->texture);
  ASSERT_EQ(got.side, file.w);
  for (int x = 0; x < file.w; x++) {
    for (int y = 0; y < file.h; y++) {
      // The word is R, G, B, A from the top byte down. A file pixel with R 5, G 6 and B 200 must
      // arrive as (0, 5, 6, 200): blue becomes alpha and the file's own alpha is not used.
      uint32_t v = file.pixels[x][y];
      const unsigned char* t = got.at(y, x);
      ASSERT_EQ(t[0], 0);
      ASSERT_EQ(t[1], v >> 24);
      ASSERT_EQ(t[2], (v >> 16) & 0xFF);
      ASSERT_EQ(t[3], (v >> 8) & 0xFF);
      // Premultiplied colour cannot exceed its alpha.
      ASSERT_LE(t[1], t[3]);
      ASSERT_LE(t[2], t[3]);
    }
  }
  // blur32 runs from 0 to 0.5 of the page, so its middle is at 0.25; on a page of 256 texels that
  // would be texel 64.
  int centre = (int)(0.25f * got.side);
  EXPECT_GT(got.at(centre, centre)[3], 200);
  expect_bytes(got.at(got.side - 1, got.side - 1), 0, 0, 0, 0);
}

// The dictionary mixes two good names with entries that each lack something: an atlas without a
// filename, an element that is not an atlas, images with a missing edge, an edge that is no number
// or no name, and an element that is not an image. None of these may end the load or leave an
// entry behind.
TEST_F(TextureGL, IncompleteEntriesAreSkipped) {
  png("gltest-texture-page.png", 2, 1, {10, 20, 30, 0, 10, 20, 30, 1});
  text("gltest-texture-dict.xml",
       "<dictionary>\n"
       "  <atlas><image name=\"lost\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></atlas>\n"
       "  <page filename=\"gltest-texture-page.png\"/>\n"
       "  <!-- a comment -->\n"
       "  <atlas filename=\"gltest-texture-page.png\">\n"
       "    <image name=\"whole\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>\n"
       "    <image name=\"no-left\" top=\"0\" right=\"1\" bottom=\"1\"/>\n"
       "    <image name=\"bad-top\" left=\"0\" top=\"high\" right=\"1\" bottom=\"1\"/>\n"
       "    <image left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>\n"
       "    <sprite name=\"other\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>\n"
       "    <image name=\"twice\" left=\"0\" top=\"0\" right=\"0.5\" bottom=\"0.5\"/>\n"
       "    <image name=\"twice\" left=\"0.5\" top=\"0.25\" right=\"1\" bottom=\"0.75\"/>\n"
       "  </atlas>\n"
       "</dictionary>\n");
  atlas_map atlases = atlas_load("gltest-texture-dict.xml");
  ASSERT_EQ(atlases.size(), 1u);
  texture_atlas* atlas = atlas_require(atlases, "gltest-texture-page.png");
  // "whole" and "twice" remain. The repeated name counts once and the later entry wins, as the
  // edges below show: 0.5, 0.25 and 0.75 come from the second one.
  EXPECT_EQ(atlas->subs.size(), 2u);
  EXPECT_EQ(atlas->subs.count("whole"), 1u);
  ASSERT_EQ(atlas->subs.count("twice"), 1u);
  EXPECT_EQ(atlas->subs["twice"]->left, 0.5f);
  EXPECT_EQ(atlas->subs["twice"]->top, 0.25f);
  EXPECT_EQ(atlas->subs["twice"]->bottom, 0.75f);

  // Not the glow page: alpha 0 clears the whole pixel, alpha 1 keeps it.
  texels got = read_back(atlas->slice->texture);
  // The 2 x 1 page is padded to 2 x 2 with a row offset of (2 - 1) / 2 = 0, so its pixels are in
  // row 0.
  ASSERT_EQ(got.side, 2);
  expect_bytes(got.at(0, 0), 0, 0, 0, 0);
  expect_bytes(got.at(0, 1), 10, 20, 30, 1);
  EXPECT_EQ(parameter(atlas->slice->texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

// Both the dictionary and the page have names that a printf-style call would alter: "%%" would
// shrink to "%", and "%s%d" would ask for arguments. The files are found only if the names are
// never used as a format.
TEST_F(TextureGL, NamesWithFormatCharactersAreLookedUpAsWritten) {
  const std::string page = "gltest-texture-%s%d.png";
  png(page, 1, 1, {1, 2, 3, 4});
  text("gltest-texture-%d%%.xml",
       "<d><atlas filename=\"" + page +
           "\"><image name=\"all\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></atlas></d>");
  atlas_map atlases = atlas_load("gltest-texture-%d%%.xml");
  texture_atlas* atlas = atlas_require(atlases, page.c_str());
  expect_bytes(read_back(atlas->slice->texture).at(0, 0), 1, 2, 3, 4);
  EXPECT_EQ(atlas->subs.count("all"), 1u);
}

// Three ways to fail, all with exit code 1: a dictionary cut off inside a tag, a dictionary that
// does not exist and a page that does not exist. A file that is there but cannot be parsed is
// named by its full path; an absent one gets the general message. EXPECT_EXIT matches the text as
// a regular expression against stderr.
TEST_F(TextureGL, UnusableFilesEndInTheFileScreen) {
  text("gltest-texture-broken.xml", "<dictionary><atlas filename=");
  std::string broken = std::string(platform_resource_dir()) + "/gltest-texture-broken.xml";
  EXPECT_EXIT(atlas_load("gltest-texture-broken.xml"), ::testing::ExitedWithCode(1),
              "Could not open file:\n" + broken + "\n");
  EXPECT_EXIT(atlas_load("gltest-texture-none.xml"), ::testing::ExitedWithCode(1),
              "An internal file could not be opened.");

  text("gltest-texture-absent.xml", "<d><atlas filename=\"gltest-texture-absent.png\"/></d>");
  EXPECT_EXIT(atlas_load("gltest-texture-absent.xml"), ::testing::ExitedWithCode(1),
              "An internal file could not be opened.");
}

TEST_F(TextureGL, ImageBeyondTheTextureLimitEndsInTheFileScreen) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  ASSERT_GT(limit, 0);
  // One pixel too wide and a single row high, so the fixture stays small: for a limit of 16384 it
  // is 16385 pixels, or 65540 bytes.
  std::string path = png("gltest-texture-wide.png", limit + 1, 1,
                         std::vector<unsigned char>((size_t)(limit + 1) * 4, 255));
  text("gltest-texture-wide.xml", "<d><atlas filename=\"gltest-texture-wide.png\"/></d>");

  EXPECT_EXIT(atlas_load("gltest-texture-wide.xml"), ::testing::ExitedWithCode(1),
              "Could not open file:\n" + path + "\n");
  // The same refusal without a dictionary, so the check belongs to the slice's own load().
  texture_slice t;
  EXPECT_EXIT(t.load(path.c_str()), ::testing::ExitedWithCode(1),
              "Could not open file:\n" + path + "\n");
  // A plain slice never becomes a texture, so its size is its own business.
  slice plain;
  plain.load(path.c_str());
  EXPECT_EQ(plain.w, limit + 1);
}

// The upload pads to a square of the longer side: the cap on its texels counts that
// square, so a thin image within the GL limit is refused once the square is over it.
TEST_F(TextureGL, ThinImageCostsTheSquareOfItsLongerSide) {
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  ASSERT_EQ((uint64_t)8192 * 8192, slice_max_pixels);
  // With a lower limit, GL's own maximum would already refuse the 8193 side, and the test would
  // say nothing about the cap.
  if (limit < 8193) GTEST_SKIP() << "the GL limit is below the cap's side";
  // Only 8193 pixels in the file, but its square has 8193 * 8193 = 67125249 texels, above the cap
  // of 67108864. The row of 8192 below meets the cap exactly and must still pass.
  std::string over = png("gltest-texture-thin.png", 1, 8193, std::vector<unsigned char>(8193 * 4, 255));
  std::string within = png("gltest-texture-row.png", 8192, 1, std::vector<unsigned char>(8192 * 4, 255));
  texture_slice t;
  EXPECT_EXIT(t.load(over.c_str()), ::testing::ExitedWithCode(1),
              "Could not open file:\n" + over + "\n");
  texture_slice row;  // its 256 MB square is not uploaded here: fitting is the point
  row.consume(within.c_str(), false);
  EXPECT_TRUE(row.fits());
}
