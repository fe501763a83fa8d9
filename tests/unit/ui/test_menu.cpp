/*
 * Drives the menu through program_interface() and checks the columns of widgets it builds. A test
 * puts a request in want, calls program_interface() and reads columns; pressing a button only
 * leaves the next request in want, so the next screen exists after a further call. The binding
 * screen also starts a capture automaton, which takes key and button events and holds pointers to
 * the screen's labels. Requests, players, joysticks and columns are globals, so the fixture sets a
 * known start and resets the menu after each test.
 */
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "automata/automaton.h"
#include "game/controls.h"
#include "display/display.h"
#include "text/font.h"
#include "ui/capture.h"
#include "ui/menu.h"
#include "unit/ui/fixture.h"
#include "common/menu_reset.h"

namespace {

class Menu : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    uiFontHeight = 18;
    want = 0;
    current_player = 0;
    current_joystick = -1;
  }
  void TearDown() override {
    // The menu is reset first, while what the base fixture set up still stands.
    menu_reset();
    UiTest::TearDown();
  }
  // Labels in child order, so one comparison checks both the wording and the order of the rows.
  static std::vector<std::string> texts(const ContainerBase* c) {
    std::vector<std::string> t;
    for (const ControlBase* w : c->children) t.push_back(w->label);
    return t;
  }
  // Returns the first capture in the shared automata list, or null when there is none. The pointer
  // is borrowed, so callers must not delete it.
  static control_guisetter* live_capture() {
    for (event_automaton* a : event_automata)
      if (auto* c = dynamic_cast<control_guisetter*>(a)) return c;
    return nullptr;
  }
};

TEST_F(Menu, NoRequestBuildsNothing) {
  program_interface();
  EXPECT_TRUE(columns.empty());
  // A number that matches no screen builds nothing, yet the request is still used up.
  want = 7;
  program_interface();
  EXPECT_TRUE(columns.empty());
  EXPECT_EQ(want, 0);
}

TEST_F(Menu, DeviceScreenListsTheKeyboardThenEachJoystick) {
  want = WANT_DEVICES;
  program_interface();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(texts(columns[0]), (std::vector<std::string>{"Player 1 should use:", "Keyboard"}));
  // Rows are 0.28 apart and centred on zero: two rows sit at 0.14 and -0.14, and with three the
  // first sits at 0.28.
  EXPECT_NEAR(columns[0]->children[0]->y, 0.14, 1e-7);
  EXPECT_NEAR(columns[0]->children[1]->y, -0.14, 1e-7);

  joysticks.push_back({"Pad"});
  current_player = 1;
  want = WANT_DEVICES;
  wantClearUi = true;
  program_interface();
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(texts(columns[0]),
            (std::vector<std::string>{"Player 2 should use:", "Keyboard", "Pad"}));
  EXPECT_NEAR(columns[0]->children[0]->y, 0.28, 1e-7);
}

TEST_F(Menu, ADeviceButtonLeadsToTheBindingScreen) {
  joysticks.push_back({"Pad"});
  // Set beforehand so that the zero checked below proves the binding screen cleared it.
  defaults[0].single_fire = 1;
  want = WANT_DEVICES;
  program_interface();
  EXPECT_TRUE(press(columns[0]->children[2]));
  EXPECT_EQ(want, WANT_BINDINGS);
  program_interface();  // as the loop does after a taken press
  ASSERT_EQ(columns.size(), 1u);
  ContainerBase* rows = columns[0];
  ASSERT_EQ(rows->children.size(), 14u);
  EXPECT_EQ(rows->children[0]->label, "Player 1");
  EXPECT_EQ(rows->children[1]->label, "Pad");
  EXPECT_EQ(rows->children[3]->label, "Press: Move left");
  EXPECT_EQ(rows->children[13]->label, "Back");
  EXPECT_TRUE(rows->children[13]->hidden);
  // Fourteen rows 0.045 apart, starting 7 steps above zero, so the last is at 7 - 13 = -6 steps.
  EXPECT_NEAR(rows->children[0]->y, 7 * 0.045, 1e-6);
  EXPECT_NEAR(rows->children[13]->y, -6 * 0.045, 1e-6);
  EXPECT_EQ(defaults[0].single_fire, 0);

  control_guisetter* capture = live_capture();
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(capture->controls.device, 0);
  // Capture labels start at row 3, after the two headings and an empty row, so label 8 is row 11.
  EXPECT_EQ(capture->labels[8], rows->children[11]);
  EXPECT_FALSE(press(rows->children[12]));  // the empty rows take no click
  EXPECT_FALSE(press(rows->children[13]));  // nor does the hidden Back button
}

// Without a font nothing is measured or cut, but the name loses its line breaks and
// control bytes on both screens, and the controls file still names the device as it is.
TEST_F(Menu, ADeviceNameIsShownOnOneLineAndSavedAsItIs) {
  const std::string name = "Pad\n2\x01\x7F\xFF";
  // The newline, 0x01, 0x7F and 0xFF each become U+FFFD. The literal is split before the 2 because
  // a hex escape would otherwise take that digit in.
  const std::string shown = "Pad\xEF\xBF\xBD" "2\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  joysticks.push_back({name});
  want = WANT_DEVICES;
  program_interface();
  EXPECT_EQ(texts(columns[0])[2], shown);
  press(columns[0]->children[2]);
  program_interface();
  EXPECT_EQ(texts(columns[0])[1], shown);

  char cwd[4096], dir[] = "/tmp/vell-menu-XXXXXX";
  const std::string home = getcwd(cwd, sizeof cwd);
  ASSERT_TRUE(mkdtemp(dir));
  ASSERT_EQ(chdir(dir), 0);
  // Nine presses answer labels 0 to 8, which completes the capture and writes the controls file.
  for (int b = 0; b < 9; b++) {
    SDL_Event e = joy_button(true, 0, b);
    menu_eventkey(e);
  }
  std::stringstream saved;
  saved << std::ifstream(controls_file_name, std::ios::binary).rdbuf();
  // The file must go and the working directory be restored before rmdir, which removes only an
  // empty directory.
  unlink(controls_file_name);
  EXPECT_EQ(chdir(home.c_str()), 0);
  rmdir(dir);
  EXPECT_EQ(joysticks[0].name, name);
  EXPECT_NE(saved.str().find(name), std::string::npos) << "the saved name changed";
}

TEST_F(Menu, ClearingTheBindingScreenEndsItsCapture) {
  want = WANT_DEVICES;
  program_interface();
  press(columns[0]->children[1]);
  program_interface();
  control_guisetter* capture = live_capture();
  ASSERT_NE(capture, nullptr);
  SDL_Event a = key_down(SDLK_a);
  automata_deliver(a);
  want = WANT_DEVICES;
  wantClearUi = true;
  program_interface();
  // The capture is read after its screen is gone, so program_interface() may mark it dying but
  // must not free it.
  EXPECT_TRUE(capture->dying);
  EXPECT_EQ(capture->labels[0], nullptr);
  EXPECT_EQ(capture->back, nullptr);
  SDL_Event b = key_down(SDLK_b);
  automata_deliver(b);  // would write to the deleted labels
  // Still 1: the first key was taken before the clear, the second was ignored.
  EXPECT_EQ(capture->index(), 1);
  EXPECT_EQ(texts(columns[0])[1], "Keyboard");
}

TEST_F(Menu, TuningWheelWritesThrough) {
  aspect = 0.75;
  debug_floats[0] = 0;
  want = WANT_TUNING;
  program_interface();
  ASSERT_EQ(columns.size(), 1u);
  ASSERT_EQ(columns[0]->children.size(), 5u);
  ControlBase* wheel = columns[0]->children[4];
  EXPECT_DOUBLE_EQ(wheel->x, 1.0);
  EXPECT_NEAR(wheel->y, -0.56, 1e-7);
  EXPECT_EQ(wheel->label, "0");
  EXPECT_TRUE(press(cpv(wheel->x, wheel->y), true, 1));
  EXPECT_EQ(debug_floats[0], 1.0);
  EXPECT_FALSE(press(columns[0]->children[0]));
  // From 1, 1200 single steps would reach 1201; the bound holds the target at 1000.
  for (int i = 0; i < 1200; i++) wheel->wheel(1);
  EXPECT_EQ(debug_floats[0], 1000.0);
  debug_floats[1] = 5;  // out of range: construction reads the target but writes nothing
  DoubleBound untouched(&debug_floats[1], 0, 1, 1);
  EXPECT_EQ(debug_floats[1], 5.0);
  EXPECT_EQ(untouched.value, 5.0);
  debug_floats[1] = 0.5;  // a copy, not the target itself
  EXPECT_EQ(untouched.value, 5.0);
}

}  // namespace
