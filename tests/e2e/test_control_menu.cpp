// The control menu as a player reaches it: F1 or F2 on the title page, a click on
// "Keyboard", nine keys, Back or Escape, and the match and the next start that follow.
#include <math.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/menu_support.h"

using namespace e2e;

namespace {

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
    ASSERT_TRUE(p.bind_keys(0, kOne));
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
  EXPECT_EQ(p.temporaries(), std::vector<std::string>());

  p.x.key("Escape");
  ASSERT_TRUE(p.wait_title());
  ASSERT_TRUE(p.start_match());  // player 1 plays with the keys read at start
  EXPECT_GT(rise_while_held(p, "i"), 20);
  p.x.key("Escape");
  EXPECT_EQ(0, p.game.wait_exit(kTimeout));
}

// Joystick names that are not UTF-8 (a byte that never occurs in it, a lead byte past
// U+10FFFF) are listed with a replacement glyph for each bad sequence, and the device is
// chosen like any other.
TEST(ControlMenu, JoystickNamesThatAreNotUtf8ShowAndCanBeChosen) {
  menu_play p;
  p.game.set_env("LD_PRELOAD", VELL_FAKE_JOYSTICKS);
  p.game.set_env("VELL_FAKE_JOYSTICKS", "Pad \xff\n\xf5\x80\x80\x80");
  p.start();
  ASSERT_TRUE(p.wait_title());
  p.x.key("F1");
  ASSERT_TRUE(p.wait_ui("Player 1 should use:")) << describe_status(p.game.wait_exit(0));
  EXPECT_TRUE(p.wait_ui("Keyboard"));
  EXPECT_TRUE(p.wait_ui("Pad \uFFFD"));
  EXPECT_TRUE(p.wait_ui("\uFFFD\uFFFD\uFFFD\uFFFD"));

  ASSERT_TRUE(p.click_ui("Pad \uFFFD"));
  ASSERT_TRUE(p.wait_ui("Press: Move left"));
  EXPECT_TRUE(p.ui.find(p.x.screenshot(), "Pad \uFFFD"));
  p.x.key("Escape");
  ASSERT_TRUE(p.wait_title());
  EXPECT_TRUE(p.wait_ui("Pad \uFFFD", false));
  p.x.key("Escape");
  EXPECT_EQ(0, p.game.wait_exit(kTimeout));
  EXPECT_NE(0, access((p.game.dir() + "/controls.obj").c_str(), F_OK)) << "nothing was saved";
}

// A joystick name of 200 lines is drawn as one line on its button and on the binding
// screen: every other text stays where it is with a short name in its place.
TEST(ControlMenu, AJoystickNameOfManyLinesStaysOnOneLine) {
  std::string lines;
  for (int i = 1; i <= 200; i++) lines += "Line " + std::to_string(i) + "\n";
  struct run {
    const char* what;
    std::string name, shown;  // shown: how its label begins
  } runs[2] = {{"short name", "Short", "Short"}, {"200-line name", lines, "Line 1\uFFFDLine"}};
  std::vector<std::pair<int, int>> at[2];  // the middles of the texts found, in order
  for (int r = 0; r < 2; r++) {
    SCOPED_TRACE(runs[r].what);
    menu_play p;
    p.game.write_file("joysticks", runs[r].name + '\0' + "Pad" + '\0');
    p.game.set_env("LD_PRELOAD", VELL_FAKE_JOYSTICKS);
    p.game.set_env("VELL_FAKE_JOYSTICK_FILE", p.game.dir() + "/joysticks");
    p.start();
    ASSERT_TRUE(p.wait_title());
    auto find = [&](const std::string& s) {
      at[r].emplace_back();
      return p.wait_ui(s, true, &at[r].back().first, &at[r].back().second);
    };
    p.x.key("F1");
    for (const std::string s : {"Player 1 should use:", "Keyboard", "Pad", runs[r].shown.c_str()})
      ASSERT_TRUE(find(s)) << s << "\n" << describe_status(p.game.wait_exit(0));
    ASSERT_TRUE(p.click_ui(runs[r].shown));
    for (const std::string s : {"Press: Move left", "Player 1", runs[r].shown.c_str()})
      ASSERT_TRUE(find(s)) << s;
    p.x.key("Escape");
    ASSERT_TRUE(p.wait_title());
    p.x.key("Escape");
    EXPECT_EQ(0, p.game.wait_exit(kTimeout));
  }
  ASSERT_EQ(at[0].size(), at[1].size());
  for (size_t i = 0; i < at[0].size(); i++) {
    // The names' labels begin differently: only their rows compare, give or take the
    // pixel by which their glyphs' heights differ.
    const bool name = i == 3 || i == 6;
    if (!name) {
      EXPECT_EQ(at[0][i].first, at[1][i].first) << "text " << i;
    }
    EXPECT_NEAR(at[0][i].second, at[1][i].second, name ? 1 : 0) << "text " << i;
  }
}

}  // namespace
