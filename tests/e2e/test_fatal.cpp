// Start-up failures as a player meets them: a data file that will not load stops the
// game on the fatal screen (black text on white) until a key or a close request; a
// missing UI font ends it at once with its message.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "e2e/harness/harness.h"

using namespace e2e;

namespace {

const char* const kCaption = "vellvellvellvellvellvellvellvell";
const double kTimeout = 30;  // generous: a loaded machine, a Debug build

// One line of text on the screen: the rows that hold dark pixels, and where they start.
struct text_row {
  int top, bottom, left;
};

bool dark(rgba p) {
  return p.r < 128;
}

// The screen's text lines, top to bottom: runs of rows with dark pixels in them.
std::vector<text_row> text_rows(const image& shot) {
  std::vector<text_row> rows;
  bool inside = false;
  for (int y = 0; y < shot.height; y++) {
    int left = -1;
    for (int x = 0; x < shot.width && left < 0; x++)
      if (dark(shot.at(x, y))) left = x;
    if (left < 0) {
      inside = false;
      continue;
    }
    if (!inside) rows.push_back({y, y, left});
    inside = true;
    rows.back().bottom = y;
    rows.back().left = std::min(rows.back().left, left);
  }
  return rows;
}

// Waits until the game shows something dark on a mostly white screen: the fatal screen.
bool wait_for_fatal_screen(Xvfb& x, image& shot) {
  const rgba white = {255, 255, 255, 255};
  return wait_until([&] {
    shot = x.screenshot();
    const size_t all = (size_t)shot.width * shot.height;
    return shot.count(white) > all * 9 / 10 && shot.count(white) < all;
  }, kTimeout);
}

// Every pixel a shade of grey and nearly all of them white: black text on white.
void expect_black_on_white(const image& shot) {
  size_t coloured = 0;
  for (int y = 0; y < shot.height; y++)
    for (int x = 0; x < shot.width; x++) {
      rgba p = shot.at(x, y);
      if (p.r != p.g || p.g != p.b) coloured++;
    }
  EXPECT_EQ(0u, coloured);
  EXPECT_GT(shot.count({255, 255, 255, 255}), (size_t)shot.width * shot.height * 95 / 100);
}

// Every line starts at the same column, left of the centre: one block, left-aligned.
void expect_one_left_edge(const std::vector<text_row>& rows, int width) {
  for (const text_row& row : rows) {
    EXPECT_NEAR(rows[0].left, row.left, 3) << "line at row " << row.top;
    EXPECT_LT(row.left, width / 2);
  }
}

TEST(FatalScreen, UnreadableImageShowsItsPathUntilAKey) {
  Xvfb x(1280, 800);
  Game game(x);
  game.put_data("english.png", "not a png");
  game.start();
  image shot;
  ASSERT_TRUE(wait_for_fatal_screen(x, shot))
      << describe_status(game.wait_exit(0)) << "; stderr: " << game.err();
  shot.save_png(game.dir() + "/fatal.png");

  const std::string path = game.dir() + "/bin/data/english.png";
  EXPECT_NE(std::string::npos, game.err().find("Couldn't decode file: " + path + "\n"));
  EXPECT_NE(std::string::npos, game.err().find("FATAL ERROR\nCould not open file:\n" + path + "\n"));

  expect_black_on_white(shot);
  // "FATAL ERROR", "Could not open file:", the path, an empty line, "The program must
  // shut down.", an empty line, "Press any key to continue.".
  std::vector<text_row> rows = text_rows(shot);
  ASSERT_EQ(5u, rows.size()) << "screenshot in " << game.dir();
  // The last two lines both rise to the ascender and lie two lines apart.
  const double h = (rows[4].top - rows[3].top) / 2.0;
  EXPECT_GT(h, 18);
  EXPECT_LT(h, 40);
  // "FATAL ERROR" sits on the line 200 pixels above the centre and has no descenders.
  EXPECT_NEAR(shot.height / 2 - 200 - 1, rows[0].bottom, 2);
  EXPECT_NEAR(2 * h, rows[1].top - rows[0].top, 3);
  EXPECT_NEAR(h, rows[2].top - rows[1].top, 3);
  EXPECT_NEAR(2 * h, rows[3].top - rows[2].top, 3);
  expect_one_left_edge(rows, shot.width);

  // A click is no answer; a key is.
  ASSERT_TRUE(x.click(1));
  EXPECT_EQ(kTimedOut, game.wait_exit(1.0));
  ASSERT_TRUE(x.key("space"));
  const int status = game.wait_exit(kTimeout);
  EXPECT_EQ(1, status) << describe_status(status);
}

TEST(FatalScreen, MissingImageShowsTheInternalNoticeUntilClosed) {
  Xvfb x(1024, 768);
  Game game(x);
  game.remove_data("english.png");
  game.start();
  image shot;
  ASSERT_TRUE(wait_for_fatal_screen(x, shot))
      << describe_status(game.wait_exit(0)) << "; stderr: " << game.err();
  EXPECT_TRUE(has_line_starting(game.out(), "NOT FOUND english.png")) << game.out();
  EXPECT_NE(std::string::npos, game.err().find("An internal file could not be opened.\n"));

  expect_black_on_white(shot);
  std::vector<text_row> rows = text_rows(shot);
  ASSERT_EQ(4u, rows.size()) << "screenshot in " << game.dir();
  expect_one_left_edge(rows, shot.width);

  Window window = x.find_window(kCaption);
  ASSERT_NE(0u, window);
  ASSERT_TRUE(x.request_close(window));
  const int status = game.wait_exit(kTimeout);
  EXPECT_EQ(1, status) << describe_status(status);
}

TEST(FatalScreen, MissingUiFontEndsWithItsMessage) {
  Xvfb x;
  Game game(x);
  game.remove_data("DroidSans.ttf");
  game.start();
  const int status = game.wait_exit(kTimeout);
  EXPECT_EQ(1, status) << describe_status(status);
  EXPECT_TRUE(has_line_starting(game.out(), "NOT FOUND DroidSans.ttf")) << game.out();
  // The library's error code, then the path, which is empty.
  EXPECT_TRUE(std::regex_search(game.err(), std::regex("(^|\n)Couldn't open font file \\(error [0-9]+\\): \n")))
      << game.err();
}

}  // namespace
