#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "automata/automaton.h"
#include "automata/type_automaton.h"
#include "game/controls.h"
#include "game/match.h"
#include "game/match_state.h"
#include "game/program.h"
#include "game/title.h"
#include "shell/shell.h"
#include "text/font.h"
#include "ui/capture.h"
#include "ui/menu.h"
#include "ui/widget.h"
#include "common/sdl_events.h"

namespace {

std::vector<std::string> seen;

struct listener : event_automaton {
  void input(SDL_Event& e) override {
    // Whatever is not a key is logged with its raw type, so an event that should have been dropped
    // would show up in the log too.
    if (e.type == SDL_KEYDOWN) seen.push_back("down " + std::to_string(e.key.keysym.sym));
    else if (e.type == SDL_KEYUP) seen.push_back("up " + std::to_string(e.key.keysym.sym));
    else seen.push_back("joy " + std::to_string(e.type));
  }
};

struct field : KeyboardControl {
  field() : KeyboardControl("", false, true) {}
  void key(unsigned short unicode, SDLKey sym) override {
    seen.push_back("widget " + std::to_string(unicode) + " " + std::to_string(sym));
  }
};

struct screen : type_automaton {
  void BackOut() override { seen.push_back("backout"); }
};

class EventRouting : public ::testing::Test {
 protected:
  field widget;
  void SetUp() override {
    (new listener)->push();
    newtype(new screen);
    game_halt = false;
  }
  void TearDown() override {
    // The focus may point at the fixture's own widget, which dies with the fixture, so it must be
    // cleared here.
    KeyboardControl::focus = nullptr;
    // The loop walks the list itself and relies on die leaving it in place; taking automata out is
    // left to the pass that follows.
    for (automaton* a : automata) a->die();
    automata_deletion_pass();
    seen.clear();
    game_halt = false;
  }
};

TEST_F(EventRouting, KeysGoToTheGameEscapeBacksOutF7Halts) {
  SDL_Event a = key_event(true, SDLK_a), esc = key_event(true, SDLK_ESCAPE),
            f7 = key_event(true, SDLK_F7), up = key_event(false, SDLK_F7);
  route_event(a);
  route_event(esc);
  route_event(f7);
  EXPECT_TRUE(game_halt);
  route_event(up);
  route_event(f7);
  EXPECT_FALSE(game_halt);
  // F7 is 288: its presses toggle the halt and never reach the listener, while its release does.
  // Escape goes to the screen's BackOut instead of the listener.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 97", "backout", "up 288"}));
}

// The result is read off a frozen world: F7 may hold and release play, never the result.
TEST_F(EventRouting, F7PausesPlayButLeavesAShownResultStanding) {
  vell_automaton* match = new vell_automaton;
  newtype(match);
  SDL_Event f7 = key_event(true, SDLK_F7);
  match->phase = MATCH_PLAY;
  route_event(f7);
  EXPECT_TRUE(game_halt);
  route_event(f7);
  EXPECT_FALSE(game_halt);
  match->phase = MATCH_RESULT;
  // The flag is raised by hand first, so that a toggle would show by clearing it.
  game_halt = true;
  route_event(f7);
  EXPECT_TRUE(game_halt);
}

TEST_F(EventRouting, FocusedWidgetTakesEveryKeyDownButNotKeyUps) {
  KeyboardControl::focus = &widget;
  SDL_Event esc = key_event(true, SDLK_ESCAPE, 27), f7 = key_event(true, SDLK_F7),
            five = key_event(true, SDLK_5, '5'), esc_up = key_event(false, SDLK_ESCAPE);
  route_event(esc);
  route_event(f7);
  route_event(five);
  route_event(esc_up);
  EXPECT_FALSE(game_halt);
  // A key without a character arrives with unicode 0, as F7 does. The release of Escape reaches
  // the listener although its press did not.
  EXPECT_EQ(seen, (std::vector<std::string>{"widget 27 27", "widget 0 288", "widget 53 53",
                                             "up 27"}));
}

TEST_F(EventRouting, JoystickEventsGoToTheGameTrackballsNowhere) {
  for (Uint8 type : {SDL_JOYAXISMOTION, SDL_JOYHATMOTION, SDL_JOYBUTTONDOWN, SDL_JOYBUTTONUP,
                     SDL_JOYBALLMOTION, SDL_ACTIVEEVENT, SDL_VIDEOEXPOSE}) {
    SDL_Event e = {};
    e.type = type;
    route_event(e);
  }
  // Axis, hat, button down and button up are 7, 9, 10 and 11. The trackball's 8 is missing, and so
  // are the two window events.
  EXPECT_EQ(seen, (std::vector<std::string>{"joy 7", "joy 9", "joy 10", "joy 11"}));
}

// A finished capture saves the controls file: each test runs in a folder of its own.
class MenuRouting : public EventRouting {
 protected:
  attract_automaton* title = nullptr;
  char dir[64] = "/tmp/vell-routing-XXXXXX";
  std::string home;
  void SetUp() override {
    EventRouting::SetUp();
    char cwd[4096];
    home = getcwd(cwd, sizeof cwd);
    ASSERT_TRUE(mkdtemp(dir));
    // The folder changes before the title is made, because file names are looked up from the
    // working directory.
    ASSERT_EQ(chdir(dir), 0);
    game_mode = 0;
    uiSpace = cp53SpaceNew();
    uiFontHeight = 18;
    surfacew = 1280;
    surfaceh = 800;
    aspect = 0.625;
    title = new attract_automaton;  // no page file here: a blank title
    title->push();
  }
  void TearDown() override {
    // The menu is closed while uiSpace still exists, since its widgets are found through that
    // space.
    close_menu();
    EventRouting::TearDown();
    cp53SpaceFree(uiSpace);
    uiSpace = nullptr;
    want_menu = -1;
    // The file name is relative, so it is removed before leaving the folder, and rmdir needs the
    // folder empty.
    unlink(controls_file_name);
    EXPECT_EQ(chdir(home.c_str()), 0);
    rmdir(dir);
  }
  void route(SDL_Event e) { route_event(e); }
  std::string first_label() const { return columns.empty() ? "" : columns[0]->children[0]->label; }
};

TEST_F(MenuRouting, F1AndF2OpenTheMenuThatThenTakesEveryKeyDown) {
  route(key_down(SDLK_F2));
  ASSERT_TRUE(menu_open());
  EXPECT_EQ(first_label(), "Player 2 should use:");
  // Players count from 0 here, so the label's player 2 is 1.
  EXPECT_EQ(current_player, 1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_FALSE(cli->visible);
  seen.clear();
  for (int k : {SDLK_a, SDLK_SPACE, SDLK_RETURN, SDLK_1, SDLK_RIGHT, SDLK_F1}) route(key_down(k));
  route(key_down(SDLK_F7));
  EXPECT_TRUE(game_halt);
  route(key_up(SDLK_a));
  EXPECT_EQ(seen, (std::vector<std::string>{"up 97"}));  // the listener: key-ups only
  EXPECT_FALSE(title->started);
  EXPECT_EQ(game_mode, 0);
  EXPECT_EQ(first_label(), "Player 2 should use:");  // F1 did not reopen it

  route(key_down(SDLK_ESCAPE));  // closes the menu and quits nothing
  EXPECT_FALSE(menu_open());
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_TRUE(cli->visible);
  route(key_down(SDLK_F1));
  EXPECT_EQ(first_label(), "Player 1 should use:");
  route(key_down(SDLK_ESCAPE));
  route(key_down(SDLK_ESCAPE));
  // 282 is F1: the press that opens the menu still reaches the listener. The first Escape only
  // closes the menu; the second, with none open, backs out.
  EXPECT_EQ(seen, (std::vector<std::string>{"up 97", "down 282", "backout"}));
}

TEST_F(MenuRouting, TheCaptureAloneTakesKeysAndBackOrEscapeEndsIt) {
  for (bool by_back : {true, false}) {
    route(key_down(SDLK_F1));
    current_joystick = DEVICE_KEYBOARD;
    want = WANT_BINDINGS;
    wantClearUi = true;
    program_interface();  // as a click on "Keyboard" does
    seen.clear();
    ContainerBase* rows = columns.at(0);
    // With a given twice, ten presses hold nine different keys. The other round sends three and so
    // stops partway.
    const int keys[] = {SDLK_a, SDLK_a, SDLK_b, SDLK_c, SDLK_d,
                        SDLK_e, SDLK_f, SDLK_g, SDLK_h, SDLK_i};
    for (int i = 0; i < (by_back ? 10 : 3); i++) route(key_down(keys[i]));
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(title->started);
    if (by_back) {
      ControlBase* back = rows->children[13];
      ASSERT_FALSE(back->hidden);
      EXPECT_EQ(defaults[0].bindings[1].key, SDLK_b);  // the repeated a was refused
      clickConnected = false;  // the press as the shell queries it, without a window
      // The query at the button's own position calls clicked, which sets clickConnected;
      // program_interface then carries out what the click asked for.
      cp53SpacePointQuery(uiSpace, cpv(back->x, back->y), CP53_ALL_LAYERS, 0, clicked, nullptr);
      ASSERT_TRUE(clickConnected);
      program_interface();
    } else {
      route(key_down(SDLK_ESCAPE));  // in the middle of the capture
      route(key_down(SDLK_z));       // nothing left to write to the deleted labels
    }
    EXPECT_FALSE(menu_open()) << by_back;
    EXPECT_TRUE(cli->visible);
    // Once the pass has run, no capture may remain among the event automata, where it would go on
    // taking keys.
    automata_deletion_pass();
    for (event_automaton* a : event_automata)
      EXPECT_EQ(dynamic_cast<control_guisetter*>(a), nullptr);
  }
}

// The exit happens in a child process, so the test program lives on. The DeathTest ending makes
// googletest run this suite ahead of the others.
TEST(EventRoutingDeathTest, CloseRequestQuitsWithZero) {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  EXPECT_EXIT(route_event(quit), ::testing::ExitedWithCode(0), "");
}

}  // namespace
