// The shell as a player meets it: one full-screen window, the ways out, the start-up
// failures, and a silent audio stream while nothing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "e2e/harness/harness.h"

using namespace e2e;

namespace {

const char* const kCaption = "vellvellvellvellvellvellvellvell";
const rgba kBlack = {0, 0, 0, 255};  // the display's clear colour, all there is to see yet
const double kTimeout = 30;  // generous: a loaded machine, a Debug build

// True once every pixel of the screen is the game's clear colour: the window covers
// the display and the frame loop has drawn. The last screenshot stays in shot.
bool wait_for_clear_screen(Xvfb& x, image& shot) {
  return wait_until([&] {
    shot = x.screenshot();
    return shot.count(kBlack) == (size_t)shot.width * shot.height;
  }, kTimeout);
}

// A game started on a private display of the given size, its window up and drawn.
struct running_game {
  Xvfb x;
  Game game;
  Window caption_window = 0;

  running_game(int width, int height) : x(width, height), game(x) {
    game.start();
    caption_window = x.wait_for_window(kCaption, kTimeout);
    EXPECT_NE(0u, caption_window) << "no window named " << kCaption << "; stderr: " << game.err();
    image shot;
    if (!wait_for_clear_screen(x, shot)) {
      shot.save_png(game.dir() + "/screen.png");
      ADD_FAILURE() << "the screen never turned black: " << shot.count(kBlack) << " of "
                    << shot.width * shot.height << " pixels are (screenshot in " << game.dir() << ")";
    }
  }
};

struct screen_size {
  int width, height;
};

void PrintTo(const screen_size& s, std::ostream* os) {
  *os << s.width << "x" << s.height;
}

class ShellWindow : public testing::TestWithParam<screen_size> {};

TEST_P(ShellWindow, CoversTheDisplayAndCarriesTheCaption) {
  screen_size size = GetParam();
  running_game run(size.width, size.height);
  ASSERT_FALSE(HasFailure());

  EXPECT_EQ(kCaption, run.x.window_name(run.caption_window));
  // Full screen under SDL 1.2 without a window manager is an override-redirect window
  // of its own, stacked above the captioned one: the window that is seen is the check.
  Window top = run.x.topmost_window();
  ASSERT_NE(0u, top);
  window_info seen = run.x.info(top);
  EXPECT_EQ(0, seen.x);
  EXPECT_EQ(0, seen.y);
  EXPECT_EQ(size.width, seen.width);
  EXPECT_EQ(size.height, seen.height);
  EXPECT_TRUE(run.game.running()) << describe_status(run.game.wait_exit(0));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShellWindow,
                         testing::Values(screen_size{1280, 800}, screen_size{1024, 768}),
                         [](const testing::TestParamInfo<screen_size>& each) {
                           return std::to_string(each.param.width) + "x" +
                                  std::to_string(each.param.height);
                         });

TEST(ShellExit, EscapeQuitsWithStatusZero) {
  running_game run(1280, 800);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(run.x.key("Escape"));
  int status = run.game.wait_exit(kTimeout);
  EXPECT_EQ(0, status) << describe_status(status) << "; stderr: " << run.game.err();
}

TEST(ShellExit, CloseRequestQuitsWithStatusZero) {
  running_game run(1280, 800);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(run.x.request_close(run.caption_window)) << "the window does not take WM_DELETE_WINDOW";
  int status = run.game.wait_exit(kTimeout);
  EXPECT_EQ(0, status) << describe_status(status) << "; stderr: " << run.game.err();
}

struct start_failure {
  const char* name;
  bool with_display;  // false: DISPLAY is not set at all
  std::vector<std::pair<std::string, std::string>> env;
  const char* message;
  int status;
};

void PrintTo(const start_failure& c, std::ostream* os) {
  *os << c.name;
}

class ShellStartFailure : public testing::TestWithParam<start_failure> {};

TEST_P(ShellStartFailure, PrintsOneReasonAndExits) {
  const start_failure& c = GetParam();
  std::unique_ptr<Xvfb> x;
  std::unique_ptr<Game> game;
  if (c.with_display) {
    x = std::make_unique<Xvfb>();
    game = std::make_unique<Game>(*x);
  } else {
    game = std::make_unique<Game>();
  }
  for (const auto& [name, value] : c.env) game->set_env(name, value);
  game->start();

  int status = game->wait_exit(kTimeout);
  EXPECT_EQ(c.status, status) << describe_status(status);
  std::string err = game->err();
  EXPECT_TRUE(has_line_starting(err, c.message)) << "stderr: " << err;
  // SDL's reason follows the message on the same line.
  size_t at = err.find(c.message);
  if (at != std::string::npos) {
    size_t reason = at + strlen(c.message);
    EXPECT_TRUE(reason < err.size() && err[reason] != '\n') << "no reason given: " << err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShellStartFailure,
    testing::Values(
        start_failure{"NoSuchAudioDriver", true, {{"SDL_AUDIODRIVER", "nosuchdriver"}},
                      "Couldn't open audio: ", 1},
        start_failure{"NoOpenGLVideo", true, {{"SDL_VIDEODRIVER", "dummy"}},
                      "Unable to create OpenGL screen: ", 2},
        start_failure{"NoDisplay", false, {{"SDL_VIDEODRIVER", "x11"}},
                      "Unable to initialize SDL: ", 1}),
    [](const testing::TestParamInfo<start_failure>& each) { return each.param.name; });

TEST(ShellAudio, StreamIsSilentWhileNothingPlays) {
  Xvfb x;
  Game game(x);
  game.start();
  const size_t one_second = 44100;
  ASSERT_TRUE(wait_until([&] { return game.audio().size() >= one_second || !game.running(); }, kTimeout));
  ASSERT_TRUE(game.running()) << describe_status(game.wait_exit(0)) << "; stderr: " << game.err();
  ASSERT_TRUE(x.key("Escape"));
  ASSERT_EQ(0, game.wait_exit(kTimeout));

  std::vector<int16_t> samples = game.audio();
  ASSERT_GE(samples.size(), one_second);
  auto loud = std::find_if(samples.begin(), samples.end(), [](int16_t s) { return s != 0; });
  EXPECT_TRUE(loud == samples.end()) << "sample " << (loud - samples.begin()) << " of " << samples.size()
                                     << " is " << *loud;
}

}  // namespace
