#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automata/automaton.h"
#include "automata/type_automaton.h"
#include "game/program.h"
#include "shell/shell.h"
#include "ui/widget.h"
#include "common/sdl_events.h"

namespace {

std::vector<std::string> seen;

struct listener : event_automaton {
  void input(SDL_Event& e) override {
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
    KeyboardControl::focus = nullptr;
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
  EXPECT_EQ(seen, (std::vector<std::string>{"down 97", "backout", "up 288"}));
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
  EXPECT_EQ(seen, (std::vector<std::string>{"joy 7", "joy 9", "joy 10", "joy 11"}));
}

TEST(EventRoutingDeathTest, CloseRequestQuitsWithZero) {
  SDL_Event quit = {};
  quit.type = SDL_QUIT;
  EXPECT_EXIT(route_event(quit), ::testing::ExitedWithCode(0), "");
}

}  // namespace
