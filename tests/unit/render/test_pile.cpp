// Packed colours, what each push appends, and the shared quad index buffer.
#include <gtest/gtest.h>
#include <string.h>

#include "render/color.h"
#include "render/pile.h"
#include "texture/slice.h"

// Checks how a colour is packed into 32 bits and how the pushes lay vertices out as plain floats:
// two for the position, one colour slot if asked for, two texture coordinates if given. The colour
// travels as raw bits in a float slot, so the helpers here copy bytes instead of converting
// numbers. The expected byte order, red first in memory, is that of a little-endian machine. The
// last tests cover the index buffer shared by the quad piles and the reuse of a draw list.
static std::vector<uint8_t> colour_bytes(uint32_t packed) {
  uint8_t b[4];
  memcpy(b, &packed, 4);
  return {b[0], b[1], b[2], b[3]};
}

// Slots are compared as bits because a packed colour need not be an ordinary number: opaque white,
// 0xFFFFFFFF, is a NaN and would not even equal itself.
static uint32_t slot_bits(float slot) {
  uint32_t bits;
  memcpy(&bits, &slot, 4);
  return bits;
}

TEST(PackedColour, TruncatesAndKeepsTheLowByteWithoutClamping) {
  // 1.5 * 255 = 382.5 truncates to 382, whose low byte is 382 - 256 = 126. -0.1 * 255 = -25.5
  // truncates to -25, whose low byte is 256 - 25 = 231.
  const struct {
    float r, g, b, a;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {1, 0.5f, 0, 1, {255, 127, 0, 255}},
      {1.5f, 0, 0, 0, {126, 0, 0, 0}},
      {-0.1f, 0, 0, 0, {231, 0, 0, 0}},
      {0.999f, 0.25f, 0.75f, 0.5f, {254, 63, 191, 127}},
  };
  for (auto& c : cases)
    EXPECT_EQ(colour_bytes(packColor(c.r, c.g, c.b, c.a)), c.bytes) << c.r << " " << c.g;
  EXPECT_EQ(packColor(1, 0, 0, 1), 0xFF0000FFu) << "written as 0xAABBGGRR";
}

// Any float gives its byte, those beyond an int and NaN included (their conversion to an
// int would be undefined): the low 8 bits of f * 255 truncated.
TEST(PackedColour, EveryFloatGivesTheLowBitsOfItsProduct) {
  // 255000000 is 996093 * 256 + 192, hence 192; its negative gives 256 - 192 = 64.
  const struct {
    float f;
    uint8_t byte;
  } cases[] = {
      {1e6f, 192},                   // 255000000
      {-1e6f, 64},                   // -255000000
      {8421504.0f, 128},             // 2147483520 = 0x7FFFFF80, the largest below 2^31
      {8421505.0f, 0},               // 2^31 and over: multiples of 256
      {-8421505.0f, 0},
      {1e30f, 0},
      {INFINITY, 0},
      {-INFINITY, 0},
      {NAN, 0},
      {-NAN, 0},
      {1.0f / 255 / 1024, 0},        // rounds toward zero
  };
  for (auto& c : cases) EXPECT_EQ(colorByte(c.f), c.byte) << c.f;
}

TEST(Piles, APushAppendsPositionColourAndTextureSlots) {
  const uint32_t red = packColor(1, 0, 0, 1);
  pile quads;
  quads.push(cpv(0.1, 2), true, red, nullptr);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0], 0.1f);
  EXPECT_EQ(quads[1], 2.0f);
  EXPECT_EQ(slot_bits(quads[2]), red);

  float uv[2] = {0.25f, 0.5f};
  quads.push(cpv(1, 1), 0, 1, 0, 1, uv);
  quads.push(cpv(3, 4), false, 0, nullptr);
  // quads[5] stands on both sides, as its bits are checked on their own below. This works because
  // opaque green is a finite float.
  EXPECT_EQ(std::vector<float>(quads.begin() + 3, quads.end()),
            (std::vector<float>{1, 1, quads[5], 0.25f, 0.5f, 3, 4}));
  EXPECT_EQ(slot_bits(quads[5]), packColor(0, 1, 0, 1));

  linepile lines;
  lines.push(cpv(0, 1), cpv(2, 3), true, 1, 0, 0, 1);
  lines.push(5, 6, 7, 8, false, 1, 1, 1, 1);
  // A coloured line takes 2 * 3 floats, a plain one 2 * 2, so the colours sit at 2 and 5 and the
  // second line starts at 6.
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(slot_bits(lines[2]), red);
  EXPECT_EQ(slot_bits(lines[5]), red);
  EXPECT_EQ(std::vector<float>(lines.begin() + 6, lines.end()), (std::vector<float>{5, 6, 7, 8}));
}

TEST(Piles, QuadPushesRunAroundTheQuad) {
  subtexture_slice s;
  s.left = 0.1f;
  s.top = 0.2f;
  s.right = 0.3f;
  s.bottom = 0.4f;
  quadpile q;
  q.push(0, 0, 1, 2, false, 0, &s);
  // The first corner takes the slice's left and top, the opposite one its right and bottom.
  EXPECT_EQ(q, (std::vector<float>{0, 0, 0.1f, 0.2f, 0, 2, 0.1f, 0.4f,  //
                                   1, 2, 0.3f, 0.4f, 1, 0, 0.3f, 0.2f}));

  // A rectangle gives its corners lower-left, upper-left, upper-right, lower-right.
  quadpile r;
  // Counting values show which pair each corner gets: corner i must hold 2i and 2i + 1.
  float uv[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  r.push4(cpRect{1, 1, 0.5, 0.25}, true, 0xFF00FF00u, uv);
  ASSERT_EQ(r.size(), 20u);
  const float corners[4][2] = {{0.5f, 0.75f}, {0.5f, 1.25f}, {1.5f, 1.25f}, {1.5f, 0.75f}};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(r[5 * i], corners[i][0]) << i;
    EXPECT_EQ(r[5 * i + 1], corners[i][1]) << i;
    EXPECT_EQ(slot_bits(r[5 * i + 2]), 0xFF00FF00u) << i;
    EXPECT_EQ(r[5 * i + 3], 2 * i) << i;
    EXPECT_EQ(r[5 * i + 4], 2 * i + 1) << i;
  }

  quadpile tinted;
  tinted.push(0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f, &s);
  ASSERT_EQ(tinted.size(), 20u);
  EXPECT_EQ(colour_bytes(slot_bits(tinted[2])), (std::vector<uint8_t>{127, 127, 127, 127}));
}

TEST(Piles, MegaIndexCoversWholeQuadsWithinSixteenBits) {
  // The index buffer is static and may have been filled already, so it is emptied to make the
  // exact contents checkable. Quad n uses 4n plus 0, 3, 1, 1, 3, 2.
  quadpile::megaIndex.clear();
  quadpile::megaIndexEnsure(2);
  EXPECT_EQ(quadpile::megaIndex, (std::vector<GLushort>{0, 3, 1, 1, 3, 2, 4, 7, 5, 5, 7, 6}));
  // A smaller request must not shrink the buffer.
  quadpile::megaIndexEnsure(1);
  EXPECT_EQ(quadpile::megaIndex.size(), 12u);

  // Sixteen-bit indices reach 65536 vertices, or 16384 quads, so a request for 20000 stops there.
  // The last quad starts at 4 * 16383 = 65532.
  quadpile::megaIndexEnsure(20000);
  ASSERT_EQ(quadpile::megaIndex.size(), 6u * 16384);
  const GLushort* last = &quadpile::megaIndex[6 * 16383];
  EXPECT_EQ(std::vector<GLushort>(last, last + 6),
            (std::vector<GLushort>{65532, 65535, 65533, 65533, 65535, 65534}));
}

TEST(DrawList, ClearKeepsStorageAndTexture) {
  draw_all list;
  EXPECT_EQ(list.texture, 0u);
  EXPECT_FALSE(list.has_color);
  list.texture = 9;
  list.has_color = true;
  for (int i = 0; i < 100; i++) list.quads.push(cpv(i, i), true, 0, nullptr);
  list.textured.push(0, 0, 1, 1, 1, 1, 1, 1, (float*)nullptr);
  list.lines.push(0, 0, 1, 1, true, 1, 1, 1, 1);
  const float* storage = list.quads.data();
  const size_t capacity = list.quads.capacity();

  list.clear();
  EXPECT_TRUE(list.quads.empty());
  EXPECT_TRUE(list.textured.empty());
  EXPECT_TRUE(list.lines.empty());
  EXPECT_FALSE(list.has_color);
  EXPECT_EQ(list.texture, 9u);
  // Refilling with as many vertices as before must fit the kept capacity, so the data pointer may
  // not move.
  for (int i = 0; i < 100; i++) list.quads.push(cpv(i, i), true, 0, nullptr);
  EXPECT_EQ(list.quads.data(), storage);
  EXPECT_EQ(list.quads.capacity(), capacity);
}
