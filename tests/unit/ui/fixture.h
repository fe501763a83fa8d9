// A UI space and window numbers for the widget tests, and a few event makers.
#ifndef VELL_TEST_UI_FIXTURE_H
#define VELL_TEST_UI_FIXTURE_H

#include <gtest/gtest.h>
#include <SDL.h>

#include "game/program.h"
#include "physics/physics.h"
#include "shell/shell.h"
#include "ui/container.h"
#include "ui/widget.h"
#include "common/sdl_events.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uiSpace = cp53SpaceNew();
    surfacew = 1280;
    surfaceh = 800;
    aspect = (double)surfaceh / surfacew;
    KeyboardControl::focus = nullptr;
    clickConnected = false;
    SDL_SetModState(KMOD_NONE);
  }
  void TearDown() override {
    KeyboardControl::focus = nullptr;
    SDL_SetModState(KMOD_NONE);
    cp53SpaceFree(uiSpace);
    uiSpace = nullptr;
  }

  // A press at p as the shell routes it: clicked for data 0 unless wheel is set.
  static bool press(cpVect p, bool wheel = false, int notches = 0) {
    clickConnected = false;
    cp53SpacePointQuery(uiSpace, p, CP53_ALL_LAYERS, 0, wheel ? wheeled : clicked,
                        (void*)(intptr_t)notches);
    return clickConnected;
  }
  static bool press(const ControlBase* w) { return press(cpv(w->x, w->y)); }
};

#endif
