// The control menu driven the way a player drives it: synthetic SDL events queued and
// then routed by the shell, as the frame loop does.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "automata/automaton.h"
#include "display/display.h"
#include "game/controls.h"
#include "game/program.h"
#include "gl/support/gl_window.h"
#include "shell/shell.h"
#include "text/font.h"
#include "ui/capture.h"
#include "ui/menu.h"

namespace {

// Every pending event through the shell's routing, as one pass of the loop.
void route_pending() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) route_event(e);
}

// The widget's position is in UI units with the origin at the window's centre, y up and half the
// window height as 1; the event needs pixels from the top left. In the 800 x 600 window a widget
// at (0, 0.5) gives x = 400 and y = 300 - 150 = 150. The position is taken when the event is
// queued, so the widget must already be laid out.
void queue_mouse(const ControlBase* w, Uint8 button) {
  SDL_Event e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = button;
  e.button.state = SDL_PRESSED;
  e.button.x = (Uint16)(surfacew / 2 + w->x * surfaceh / 2);
  e.button.y = (Uint16)(surfaceh / 2 - w->y * surfaceh / 2);
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

// One full keystroke, a press and then its release, both built from the same event structure.
void queue_key(SDLKey sym) {
  SDL_Event e = {};
  e.type = SDL_KEYDOWN;
  e.key.type = SDL_KEYDOWN;
  e.key.state = SDL_PRESSED;
  e.key.keysym.sym = sym;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
  e.type = e.key.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  ASSERT_EQ(SDL_PushEvent(&e), 0);
}

class MenuByEvents : public ::testing::Test {
 protected:
  // mkdtemp overwrites the X's in place, so this has to be a writable array.
  char dir[64] = "/tmp/vell-menu-XXXXXX";
  std::string home;

  static void SetUpTestSuite() { gltest::open_window(800, 600); }
  void SetUp() override {
    uiSpace = cp53SpaceNew();
    uiFontHeight = 18;
    char cwd[4096];
    // Kept before the chdir below, since TearDown must leave the temporary directory to remove it.
    home = getcwd(cwd, sizeof cwd);
    ASSERT_TRUE(mkdtemp(dir));
    ASSERT_EQ(chdir(dir), 0);
  }
  void TearDown() override {
    // The menu and the automata are taken down while uiSpace still exists; the space is freed
    // after them.
    wantClearUi = true;
    program_interface();
    for (automaton* a : automata) a->die();
    automata_deletion_pass();
    cp53SpaceFree(uiSpace);
    uiSpace = nullptr;
    // The controls file has a relative name, so it is unlinked before leaving the directory, and
    // rmdir succeeds only on an empty one.
    unlink(controls_file_name);
    EXPECT_EQ(chdir(home.c_str()), 0);
    rmdir(dir);
  }
};

TEST_F(MenuByEvents, KeyboardBindingFromTheDeviceScreenToTheFile) {
  current_player = 0;
  want = WANT_DEVICES;
  program_interface();
  ASSERT_EQ(columns.size(), 1u);
  ASSERT_EQ(columns[0]->children.size(), 2u);  // no joystick under Xvfb
  EXPECT_EQ(columns[0]->children[0]->label, "Player 1 should use:");
  EXPECT_EQ(columns[0]->children[1]->label, "Keyboard");

  queue_mouse(columns[0]->children[1], SDL_BUTTON_LEFT);
  route_pending();
  ASSERT_EQ(columns.size(), 1u);
  ContainerBase* rows = columns[0];
  ASSERT_EQ(rows->children.size(), 14u);
  EXPECT_EQ(rows->children[1]->label, "Keyboard");
  EXPECT_EQ(rows->children[3]->label, "Press: Move left");
  ControlBase* back = rows->children[13];
  EXPECT_TRUE(back->hidden);

  // In the order of the prompts: key i belongs to row 3 + i, so the left arrow lands in row 3 and
  // the space bar, key 8, in row 11.
  const SDLKey keys[BIND_COUNT] = {SDLK_LEFT, SDLK_UP,     SDLK_RIGHT, SDLK_DOWN, SDLK_j,
                                   SDLK_i,    SDLK_l,      SDLK_k,     SDLK_SPACE};
  for (SDLKey k : keys) queue_key(k);
  route_pending();
  EXPECT_FALSE(back->hidden);
  EXPECT_EQ(rows->children[3]->label, "Move left: [Left arrow]");
  EXPECT_EQ(rows->children[11]->label, "Snap: [Space]");
  for (int i = 0; i < BIND_COUNT; i++) EXPECT_EQ(defaults[0].bindings[i].key, keys[i]);

  std::ifstream file(controls_file_name, std::ios::binary | std::ios::ate);
  ASSERT_TRUE(file.good());
  EXPECT_EQ(file.tellg(), 316);
  // Blanked first, so the space bar found after loading can only have come from the file.
  defaults[0] = control_record();
  load_controls();
  EXPECT_EQ(defaults[0].bindings[8].key, SDLK_SPACE);

  queue_mouse(back, SDL_BUTTON_LEFT);  // shown now: it clears the menu
  route_pending();
  EXPECT_TRUE(columns.empty());
}

TEST_F(MenuByEvents, MiddleButtonIsAWheelTurnOfNothing) {
  debug_floats[0] = 0;
  want = WANT_TUNING;
  program_interface();
  ControlBase* wheel = columns[0]->children[4];
  queue_mouse(wheel, SDL_BUTTON_MIDDLE);
  route_pending();
  EXPECT_TRUE(clickConnected);
  EXPECT_EQ(debug_floats[0], 0);
  EXPECT_EQ(wheel->label, "0");
  // Two turns up and one down: 0 + 1 + 1 - 1 = 1.
  for (Uint8 b : {SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELUP, SDL_BUTTON_WHEELDOWN})
    queue_mouse(wheel, b);
  route_pending();
  EXPECT_EQ(debug_floats[0], 1);
  queue_mouse(columns[0]->children[0], SDL_BUTTON_LEFT);  // an empty label lets it through
  route_pending();
  EXPECT_FALSE(clickConnected);
}

}  // namespace
