/*
 * Checks how slices are filled from PNG files, copied, cut into blocks of black and divided into
 * sub-textures. The file tests write their images with lodepng into a folder made for each test,
 * then read them back through consume, whose flag chooses between returning quietly and ending the
 * process on failure. The other tests build slices in memory with init and direct pixel writes.
 * Pixels are indexed column first, as pixels[x][y], while the image data and the picture rows in
 * the cases run row by row.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <lodepng.h>

#include "texture/slice.h"
#include "unit/fuzz_regressions.h"

// PNG fixtures in a private temporary folder, removed with the fixture.
class SliceFiles : public ::testing::Test {
 protected:
  std::string dir;
  // Paths for TearDown to unlink. rmdir removes nothing but an empty folder, so a file written
  // without being recorded here would leave the folder behind.
  std::vector<std::string> made;

  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/vell-slice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    for (const std::string& f : made) unlink(f.c_str());
    rmdir(dir.c_str());
  }
  // rgba must hold w * h * 4 bytes, rows from the top: lodepng gets a bare pointer and cannot
  // notice a vector that is too short.
  std::string png(const char* name, unsigned w, unsigned h, std::vector<unsigned char> rgba) {
    std::string path = dir + "/" + name;
    EXPECT_EQ(lodepng_encode32_file(path.c_str(), rgba.data(), w, h), 0u);
    made.push_back(path);
    return path;
  }
  // Writes by length, so an empty string still creates a file, of zero bytes, which the failure
  // test relies on.
  std::string bytes(const char* name, const std::string& content) {
    std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
    made.push_back(path);
    return path;
  }
};

TEST_F(SliceFiles, DecodingPacksEachPixelAsRedGreenBlueAlphaFromTheTop) {
  // 2 x 2: the first pixel 10, 20, 30, 40; the rest tell columns and rows apart.
  std::string path = png("word.png", 2, 2,
                         {10, 20, 30, 40, 1, 2, 3, 4,  //
                          5, 6, 7, 8, 255, 0, 0, 255});
  slice s;
  s.consume(path.c_str(), false);
  ASSERT_EQ(s.w, 2);
  ASSERT_EQ(s.h, 2);
  // Red goes in the top byte and alpha in the lowest: 10, 20, 30, 40 becomes 0x0A141E28.
  EXPECT_EQ(s.pixels[0][0], 10u * (1u << 24) + 20u * (1u << 16) + 30u * (1u << 8) + 40u);
  // The second pixel in file order is at [1][0] and the third at [0][1]; a decoder that swapped
  // columns and rows would exchange these two values.
  EXPECT_EQ(s.pixels[1][0], 0x01020304u);
  EXPECT_EQ(s.pixels[0][1], 0x05060708u);
  EXPECT_EQ(s.pixels[1][1], 0xFF0000FFu);
  EXPECT_FALSE(s.constructed);
}

TEST_F(SliceFiles, QuietConsumeOfABadFileLeavesTheSliceAsItWas) {
  std::string good = png("good.png", 1, 1, {1, 2, 3, 4});
  std::string junk = bytes("junk.png", "not a png at all");
  slice s;
  s.consume(good.c_str(), false);
  // Both failures hit a slice that already holds an image, so its size and its pixel must outlast
  // a file that cannot be opened as well as one that cannot be decoded.
  s.consume((dir + "/missing.png").c_str(), true);
  s.consume(junk.c_str(), true);
  ASSERT_EQ(s.w, 1);
  EXPECT_EQ(s.pixels[0][0], 0x01020304u);
}

TEST_F(SliceFiles, UnreadableOrUndecodableFileEndsInTheFileScreen) {
  std::string missing = dir + "/missing.png";
  std::string junk = bytes("junk.png", "not a png at all");
  std::string empty = bytes("empty.png", "");
  slice s;
  // EXPECT_EXIT runs the call in a child process, so s stays untouched here and can serve all four
  // cases. The text is a pattern matched against the child's stderr.
  EXPECT_EXIT(s.consume(missing.c_str(), false), ::testing::ExitedWithCode(1),
              "Could not open file:\n" + missing);
  EXPECT_EXIT(s.consume(empty.c_str(), false), ::testing::ExitedWithCode(1),
              "Could not open file:\n" + empty);
  // Two messages are wanted in this order, the decoder's complaint and then the file screen; the
  // group between them lets any lines stand in the middle.
  EXPECT_EXIT(s.consume(junk.c_str(), false), ::testing::ExitedWithCode(1),
              "Couldn't decode file: " + junk + "\n(.|\n)*Could not open file:\n" + junk);
  EXPECT_EXIT(s.consume("", false), ::testing::ExitedWithCode(1),
              "An internal file could not be opened.");
}

TEST_F(SliceFiles, ImagesOfTooManyPixelsAreRefusedBeforeDecoding) {
  // One bit of grey a pixel keeps the file small: 8193 x 8193 is just over the limit.
  ASSERT_GT((uint64_t)8193 * 8193, slice_max_pixels);
  std::string over = dir + "/over.png";
  // One bit a pixel gives 67,125,249 bits, rounded up to 8,390,657 bytes. The rounding is done
  // once for the whole image because lodepng takes such rows packed with no padding between them.
  std::vector<unsigned char> bits(((size_t)8193 * 8193 + 7) / 8, 0);
  ASSERT_EQ(lodepng_encode_file(over.c_str(), bits.data(), 8193, 8193, LCT_GREY, 1), 0u);
  // This file did not go through png(), so it has to be recorded by hand.
  made.push_back(over);
  slice s;
  s.consume(over.c_str(), true);
  EXPECT_EQ(s.w, 0);
  EXPECT_EXIT(s.consume(over.c_str(), false), ::testing::ExitedWithCode(1),
              "Couldn't decode file: " + over);

  // A side of any length is taken while the count stays within it.
  std::string row = png("row.png", 20000, 1, std::vector<unsigned char>(20000 * 4, 9));
  s.consume(row.c_str(), false);
  EXPECT_EQ(s.w, 20000);
  EXPECT_EQ(s.h, 1);
  EXPECT_EQ(s.pixels[19999][0], 0x09090909u);
}

// Inputs that once crashed the decoder under the fuzzer (one claims a 9 GB image in
// under 1 KB): each is read quietly without a fault, and nothing too large is taken.
TEST(Slice, FuzzRegressionsDecodeCleanly) {
  std::vector<std::string> inputs = fuzz_regressions("slice_consume");
  // With an empty list the loop below would pass without having tested anything.
  ASSERT_FALSE(inputs.empty());
  for (const std::string& path : inputs) {
    SCOPED_TRACE(path);
    slice s;
    s.consume(path.c_str(), true);
    // The cast comes before the product, so two long sides are multiplied in 64 bits and cannot
    // wrap to a small number.
    EXPECT_LE((uint64_t)s.w * s.h, slice_max_pixels);
  }
}

TEST(Slice, CloneIsAPlainUnconstructedCopy) {
  block_slice original;
  original.init(2, 1);
  // Neither 7 nor 9 is the black word 255, so construct cuts no block here and the pixels stay as
  // set for the comparison.
  original.pixels[0][0] = 7;
  original.pixels[1][0] = 9;
  original.construct();
  slice* copy = original.clone();
  EXPECT_EQ(typeid(*copy), typeid(slice));
  EXPECT_FALSE(copy->constructed);
  ASSERT_EQ(copy->w, 2);
  EXPECT_EQ(copy->pixels[0][0], 7u);
  EXPECT_EQ(copy->pixels[1][0], 9u);
  // Equal values at different addresses: the copy has columns of its own, so deleting it does not
  // take them from the original.
  EXPECT_NE(copy->pixels[0], original.pixels[0]);
  delete copy;
}

// Rows run from the top and must be equally long, since the width is measured on the first. The
// wanted blocks are compared by index, so their order counts too.
struct cut_case {
  const char* name;
  std::vector<const char*> rows;  // '#' is opaque black (255), '.' anything else
  std::vector<block> want;
};

// Blocks start at the first black pixel found going down each column, grow right as far as the
// black runs, then down while the full width stays black. In the 3 x 3 ring, (0,0) grows to 3 x 1
// because the next row has a hole; (0,1) gives 1 x 2, (1,2) gives 2 x 1 and (2,1) is left as a
// single pixel.
TEST(BlockSlice, CutsOpaqueBlackGreedilyColumnByColumn) {
  const cut_case cases[] = {
      {"all black 3 x 2", {"###", "###"}, {{0, 0, 3, 2, 255}}},
      {"an L", {"##", "#."}, {{0, 0, 2, 1, 255}, {0, 1, 1, 1, 255}}},
      {"nothing black", {"..", ".."}, {}},
      {"columns first, each block as wide as its first row allows",
       {"###", "#.#", "###"},
       {{0, 0, 3, 1, 255}, {0, 1, 1, 2, 255}, {1, 2, 2, 1, 255}, {2, 1, 1, 1, 255}}},
      {"separate runs in one column", {"#.", "..", "##"}, {{0, 0, 1, 1, 255}, {0, 2, 2, 1, 255}}},
  };
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.name);
    block_slice s;
    int h = (int)c.rows.size(), w = (int)strlen(c.rows[0]);
    s.init(w, h);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        // 0xFF000000 and 254 are near misses: only the exact word 255 counts.
        s.pixels[x][y] = c.rows[y][x] == '#' ? 255u : (x + y) % 2 ? 0xFF000000u : 254u;
    s.construct();
    EXPECT_TRUE(s.constructed);
    ASSERT_EQ(s.blocks.size(), c.want.size());
    for (size_t i = 0; i < c.want.size(); i++) {
      EXPECT_EQ(s.blocks[i].x, c.want[i].x) << i;
      EXPECT_EQ(s.blocks[i].y, c.want[i].y) << i;
      EXPECT_EQ(s.blocks[i].w, c.want[i].w) << i;
      EXPECT_EQ(s.blocks[i].h, c.want[i].h) << i;
      EXPECT_EQ(s.blocks[i].value, 255) << i;
    }
    // A pixel still at 255 would mean black that no block took, or a block that left its pixels in
    // place to be drawn twice.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) EXPECT_NE(s.pixels[x][y], 255u) << x << "," << y;
  }
}

TEST(TextureSlice, SubTexturesShareTheNameAndDivideBySize) {
  texture_slice t;
  t.init(16, 8);
  t.texture = 42;
  subtexture_slice* a = t.asub(0, 0, 8, 4);
  EXPECT_EQ(a->texture, 42u);
  EXPECT_FLOAT_EQ(a->left, 0);
  EXPECT_FLOAT_EQ(a->top, 0);
  EXPECT_FLOAT_EQ(a->right, 0.5f);
  EXPECT_FLOAT_EQ(a->bottom, 0.5f);
  EXPECT_FALSE(a->constructed);
  EXPECT_EQ(a->pixels, nullptr);
  // The last two arguments are the right and bottom edges, not a size: 16 gives 16/16 = 1, where a
  // width counted from 3 would give 19/16.
  subtexture_slice* odd = t.asub(3, 1, 16, 8);
  EXPECT_EQ(odd->left, 3.0f / 16);
  EXPECT_EQ(odd->top, 1.0f / 8);
  EXPECT_EQ(odd->right, 1.0f);
  subtexture_slice* whole = t.sub();
  EXPECT_EQ(whole->left, 0.0f);
  EXPECT_EQ(whole->bottom, 1.0f);
  delete a;
  delete odd;
  delete whole;
  // The registry is static, so this also depends on earlier tests in the process having left it
  // empty.
  EXPECT_TRUE(texture_slice::reconstruct_registry.empty());
}
