/*
 * Tests the atlas code in two halves: reading a dictionary file into pages with named sprites, and
 * preparing pixels and looking up loaded pages. The dictionary tests go through real files, either
 * the shipped one found by internalPath or a temporary one from write_temp. Reading reports
 * failure by its return value, while atlas_load and atlas_require end the process, so those run as
 * death tests in a child process.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "shell/resource.h"
#include "texture/atlas.h"

namespace {

// Returns the path of a new file holding the text. The file stays on disk until the caller unlinks
// it.
std::string write_temp(const std::string& text) {
  std::string path = ::testing::TempDir() + "vell-atlas-XXXXXX";
  // mkstemp replaces the six X characters in place, so it needs the string's own writable buffer,
  // and path then holds the real name.
  int fd = mkstemp(&path[0]);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
  close(fd);
  return path;
}

TEST(AtlasDictionary, TheShippedDictionaryListsBothPages) {
  char path[512];
  internalPath(path, "atlasDictionary.xml", 0, 0);
  std::vector<atlas_page> pages;
  ASSERT_TRUE(atlas_read_dictionary(path, &pages));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].filename, "interface-1.png");
  EXPECT_EQ(pages[1].filename, "glows-1.png");
  ASSERT_EQ(pages[0].sprites.size(), 2u);
  // The edges are fractions such as 0.75 that a float holds exactly, so plain equality is enough.
  const atlas_sprite& health = pages[0].sprites[1];
  EXPECT_EQ(health.name, "box_health");
  EXPECT_EQ(health.left, 0.5f);
  EXPECT_EQ(health.top, 0.0f);
  EXPECT_EQ(health.right, 0.75f);
  EXPECT_EQ(health.bottom, 0.25f);
  EXPECT_EQ(pages[1].sprites.size(), 3u);
}

// Leaving out an entry is not a failure. The first atlas goes with its image because it has no
// filename, two images go for want of a name or a bottom edge, and b.png stays as a page with no
// sprites.
TEST(AtlasDictionary, EntriesWithoutAFileNameOrAnEdgeAreLeftOut) {
  std::string path = write_temp(
      "<atlases>\n"
      "  <atlas><image name=\"orphan\" left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></atlas>\n"
      "  <atlas filename=\"a.png\">\n"
      "    <image left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>\n"
      "    <image name=\"no_bottom\" left=\"0\" top=\"0\" right=\"1\"/>\n"
      "    <image name=\"kept\" left=\"0.25\" top=\"0\" right=\"1\" bottom=\"0.5\"/>\n"
      "  </atlas>\n"
      "  <atlas filename=\"b.png\"/>\n"
      "</atlases>\n");
  std::vector<atlas_page> pages;
  ASSERT_TRUE(atlas_read_dictionary(path.c_str(), &pages));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0].filename, "a.png");
  ASSERT_EQ(pages[0].sprites.size(), 1u);
  EXPECT_EQ(pages[0].sprites[0].name, "kept");
  EXPECT_EQ(pages[0].sprites[0].left, 0.25f);
  EXPECT_EQ(pages[1].filename, "b.png");
  EXPECT_TRUE(pages[1].sprites.empty());
  unlink(path.c_str());
}

TEST(AtlasDictionary, AnUnreadableOrHalfReadDictionaryFails) {
  std::string deep;  // nested beyond the reader's bound, though well formed
  // Each pass wraps the previous text once more, giving 40 levels, one inside the other.
  for (int i = 0; i < 40; i++) deep = "<x>" + deep + "</x>";
  // Several texts hold a usable atlas element before the fault, so finding a page early must not
  // make the read succeed.
  const std::string bad[] = {"", "<atlases><atlas filename=\"a.png\">", "no xml",
                             "<?xml version=\"1.0\"?><atlases><atlas filename=\"\xE4",
                             "<atlases><atlas filename=\"a.png\"/>" + deep + "</atlases>",
                             // "<!-->" closes nothing: the nest is the root's, not a value's
                             "<atlases><atlas filename=\"a.png\"/><!--> <x a=\" --> " + deep +
                                 " \" /> --></atlases>"};
  for (const std::string& text : bad) {
    std::string path = write_temp(text);
    std::vector<atlas_page> pages;
    EXPECT_FALSE(atlas_read_dictionary(path.c_str(), &pages)) << text;
    unlink(path.c_str());
  }
  std::vector<atlas_page> pages;
  EXPECT_FALSE(atlas_read_dictionary("/no/such/dictionary.xml", &pages));
  // The loader, which cannot do without it, ends in the file screen instead.
  EXPECT_EXIT(atlas_load("no-such-dictionary.xml"), ::testing::ExitedWithCode(1),
              "An internal file could not be opened.");
}

}  // namespace

// Each pixel moves right by eight bits: the lowest byte drops out and the highest becomes zero.
// That is why 0x000000FF ends as 0.
TEST(AtlasPixels, GlowPageShiftsColourIntoTheLowBytes) {
  slice s;
  s.init(3, 1);
  s.pixels[0][0] = 0x0A141E28;  // bytes 10, 20, 30, 40
  s.pixels[1][0] = 0xFFFFFFFF;
  s.pixels[2][0] = 0x000000FF;
  glow_pixels(&s);
  EXPECT_EQ(s.pixels[0][0], 0x000A141Eu);  // bytes 0, 10, 20, 30
  EXPECT_EQ(s.pixels[1][0], 0x00FFFFFFu);
  EXPECT_EQ(s.pixels[2][0], 0u);
}

// Alpha is the lowest byte. White with alpha 0 becomes 0, while black with alpha 255 stays, so the
// colour bytes play no part in the choice.
TEST(AtlasPixels, OtherPagesClearOnlyFullyTransparentPixels) {
  slice s;
  s.init(2, 2);
  s.pixels[0][0] = 0x0A141E00;  // alpha 0: cleared
  s.pixels[1][0] = 0x0A141E01;  // alpha 1: kept
  s.pixels[0][1] = 0x000000FF;
  s.pixels[1][1] = 0xFFFFFF00;
  clear_transparent_pixels(&s);
  EXPECT_EQ(s.pixels[0][0], 0u);
  EXPECT_EQ(s.pixels[1][0], 0x0A141E01u);
  EXPECT_EQ(s.pixels[0][1], 0x000000FFu);
  EXPECT_EQ(s.pixels[1][1], 0u);
}

// The map holds pointers, and a hit returns the stored one. A missing page exits with code 1, and
// its name must appear in the message on stderr.
TEST(AtlasRequire, FindsThePageOrEndsNamingIt) {
  atlas_map atlases(100);
  texture_atlas interface;
  atlases["interface-1.png"] = &interface;
  EXPECT_EQ(atlas_require(atlases, "interface-1.png"), &interface);
  EXPECT_EXIT(atlas_require(atlases, "glows-1.png"), ::testing::ExitedWithCode(1),
              "Could not open file:\nglows-1.png\n");
}
