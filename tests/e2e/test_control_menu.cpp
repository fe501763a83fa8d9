// The control menu as a player reaches it: F1 or F2 on the title page, a click on
// "Keyboard", nine keys, Back or Escape, and the match and the next start that follow.
#include <math.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "e2e/harness/play_support.h"
#include "e2e/harness/ui_text.h"

using namespace e2e;

namespace {

// One player's record in controls.obj: the device and the nine bound keys.
struct record {
  int device = 0;
  int keys[9] = {};
};

int32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; i++) v |= (uint32_t)(unsigned char)s[at + i] << (8 * i);
  return (int32_t)v;
}

// Both records of a controls file; false when it is not a whole file of version 1.
bool read_controls(const std::string& file, record out[2]) {
  size_t at = 4;
  if (file.size() < 4 || get32(file, 0) != 1) return false;
  for (int p = 0; p < 2; p++) {
    if (file.size() < at + 4) return false;
    at += 4 + (size_t)get32(file, at);  // the joystick's name
    if (file.size() < at + 8 + 9 * 16) return false;
    out[p].device = get32(file, at);
    at += 8;
    for (int b = 0; b < 9; b++, at += 16) out[p].keys[b] = get32(file, at);
  }
  return at == file.size();
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct menu_play : play {
  ui_text_reader ui{VELL_DATA "/DroidSans.ttf", ui_font_size(x.height())};

  std::string controls() const { return contents(game.dir() + "/controls.obj"); }

  // Polls screenshots until the UI text shows (shows false: until it is gone), a tenth
  // of a second apart, which leaves the scenarios beside it some room.
  bool wait_ui(const std::string& s, bool shows = true, int* cx = nullptr, int* cy = nullptr) {
    if (wait_until([&] {
          if (ui.find(x.screenshot(), s, cx, cy) == shows) return true;
          usleep(100 * 1000);
          return false;
        }, kTimeout))
      return true;
    std::string png = game.dir() + "/menu-failure.png";
    x.screenshot().save_png(png);
    ADD_FAILURE() << "\"" << s << "\" " << (shows ? "never showed" : "never went") << "; see "
                  << png;
    return false;
  }
  bool click_ui(const std::string& s) {
    int cx = 0, cy = 0;
    return wait_ui(s, true, &cx, &cy) && x.move_pointer(cx, cy) && x.click(1);
  }
  // On the device screen: "Keyboard", then the capture's first prompt.
  bool capture_keyboard() { return click_ui("Keyboard") && wait_ui("Press: Move left"); }
  // The menu hides the text screen: neither the title's name nor its mode line shows.
  bool page_hidden() {
    return wait_screen([](const text_grid& g) {
      return g.row(2) == std::string(40, ' ') && !g.has(20, 12, "mode: 1 / 2 / 3");
    });
  }
  void type(const char* const* keys, int n) {
    for (int i = 0; i < n; i++) ASSERT_TRUE(x.key(keys[i])) << keys[i];
  }
};

// The new keys of player 1 and player 2, prompt by prompt: the first and third steer up,
// the second and fourth down.
const char* const kOne[9] = {"i", "k", "u", "j", "t", "g", "f", "v", "b"};
const char* const kTwo[9] = {"n", "m", "h", "y", "r", "e", "d", "c", "x"};

TEST(ControlMenu, PlayerOneBindsKeysBacksOutAndPlaysWithThem) {
  menu_play p;
  p.game.write_file("level0.svg", short_level(20));
  p.start();
  ASSERT_TRUE(p.wait_title());
  p.x.key("F1");
  ASSERT_TRUE(p.wait_ui("Player 1 should use:"));
  EXPECT_TRUE(p.wait_ui("Keyboard"));
  EXPECT_FALSE(p.ui.find(p.x.screenshot(), "Player 2 should use:"));
  EXPECT_TRUE(p.page_hidden());

  // Keys that would start a match or change the mode reach only the menu; F1 again does
  // not open a second one; Escape closes it and quits nothing. The title shows once the
  // Escape is taken, so the keys before it have been too.
  for (const char* k : {"x", "space", "Return", "3", "Right", "F1", "F2"}) p.x.key(k);
  p.x.key("Escape");
  ASSERT_TRUE(p.wait_title());
  EXPECT_TRUE(p.wait_ui("Keyboard", false));
  EXPECT_TRUE(p.grid.inverse(18, 20)) << "the mode changed:\n" << p.dump();
  EXPECT_FALSE(p.grid.has(22, 19, "0:"));
  // A mode key answered after the Escape: the game did not quit on it.
  for (const auto& [key, column] : {std::pair{"2", 22}, std::pair{"1", 18}}) {
    p.x.key(key);
    EXPECT_TRUE(p.wait_screen([&](const text_grid& g) {
      return g.has(20, 12, "mode: 1 / 2 / 3") && g.inverse(column, 20);
    })) << "after " << key;
  }

  p.x.key("F1");
  ASSERT_TRUE(p.capture_keyboard());
  p.type(kOne, 9);
  ASSERT_TRUE(p.wait_ui("Snap: b"));
  record saved[2];
  ASSERT_TRUE(read_controls(p.controls(), saved));
  EXPECT_EQ(saved[0].device, -1);
  for (int b = 0; b < 9; b++) EXPECT_EQ(saved[0].keys[b], kOne[b][0]) << b;

  ASSERT_TRUE(p.click_ui("Back"));
  ASSERT_TRUE(p.wait_title());
  ASSERT_TRUE(p.start_match());
  // The old key first: the new one takes the box to the wall, where no key moves it up.
  EXPECT_LT(fabs(rise_while_held(p, "w")), 20) << "the old key still steers";
  EXPECT_GT(rise_while_held(p, "i"), 20) << "the new key does not steer";
}

TEST(ControlMenu, PlayerTwoEditsOnlyTheirOwnRecordAndSurvivesAnEscapedCapture) {
  std::string first;  // the file the first player's menu wrote
  {
    menu_play p;
    p.start();
    ASSERT_TRUE(p.wait_title());
    p.x.key("F1");
    ASSERT_TRUE(p.capture_keyboard());
    p.type(kOne, 9);
    ASSERT_TRUE(p.wait_ui("Back"));
    first = p.controls();
  }
  record before[2];
  ASSERT_TRUE(read_controls(first, before));

  menu_play p;
  p.game.write_file("controls.obj", first);
  p.game.write_file("level0.svg", short_level(20));
  p.start();
  ASSERT_TRUE(p.wait_title());
  p.x.key("F2");
  ASSERT_TRUE(p.wait_ui("Player 2 should use:"));
  EXPECT_FALSE(p.ui.find(p.x.screenshot(), "Player 1 should use:"));
  ASSERT_TRUE(p.capture_keyboard());
  p.type(kTwo, 2);
  ASSERT_TRUE(p.wait_ui("Now press: Move right"));
  p.x.key("Escape");  // in the middle of the capture
  ASSERT_TRUE(p.wait_title());  // the Escape was taken: a file it wrote is there by now
  EXPECT_EQ(p.controls(), first) << "a capture left unfinished wrote the file";

  // A new capture after keys mashed on the device screen.
  p.x.key("F2");
  ASSERT_TRUE(p.wait_ui("Player 2 should use:"));
  for (const char* k : {"F2", "F1", "a", "s", "Return", "space", "1", "Left"}) p.x.key(k);
  ASSERT_TRUE(p.capture_keyboard());
  p.type(kTwo, 9);
  ASSERT_TRUE(p.wait_ui("Snap: x"));
  record after[2];
  ASSERT_TRUE(read_controls(p.controls(), after));
  for (int b = 0; b < 9; b++) {
    EXPECT_EQ(after[0].keys[b], before[0].keys[b]) << b;
    EXPECT_EQ(after[1].keys[b], kTwo[b][0]) << b;
  }
  EXPECT_EQ(after[1].device, -1);
  EXPECT_FALSE(std::ifstream(p.game.dir() + "/controls.obj.tmp").good());

  p.x.key("Escape");
  ASSERT_TRUE(p.wait_title());
  ASSERT_TRUE(p.start_match());  // player 1 plays with the keys read at start
  EXPECT_GT(rise_while_held(p, "i"), 20);
  p.x.key("Escape");
  EXPECT_EQ(0, p.game.wait_exit(kTimeout));
}

}  // namespace
