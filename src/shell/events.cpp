// Routing of every SDL event to the receiver that owns it.
#include "shell/shell.h"

#include <stdint.h>

#include "physics/physics.h"
#include "render/matrix.h"
#include "shell/hooks.h"

static void route_mouse_press(SDL_Event& event) {
  goOrtho();
  tqLoadIdentity();
  cpVect p = screenToGL(event.button.x, event.button.y, 0.0);
  cp53PointQueryFunc func = clicked;
  intptr_t notches = 0;
  switch (event.button.button) {
    case SDL_BUTTON_MIDDLE: func = wheeled; notches = 0; break;
    case SDL_BUTTON_WHEELUP: func = wheeled; notches = 1; break;
    case SDL_BUTTON_WHEELDOWN: func = wheeled; notches = -1; break;
    default: break;
  }
  cp53SpacePointQuery(uiSpace, p, CP53_ALL_LAYERS, 0, func, (void*)notches);
  if (!clickConnected) program_eventmouse(event);
}

void route_event(SDL_Event& event) {
  clickConnected = false;
  switch (event.type) {
    case SDL_QUIT:
      Quit(0);  // does not return
      break;
    case SDL_KEYDOWN:
      // An open menu keeps key-downs from the screen under it; key-ups still go to
      // everyone, so no controller is left holding a key.
      if (ui_has_focus())
        ui_focus_key(event.key.keysym.unicode, event.key.keysym.sym);
      else if (event.key.keysym.sym == SDLK_ESCAPE && menu_open())
        close_menu();
      else if (event.key.keysym.sym == SDLK_ESCAPE)
        BackOut();
      else if (event.key.keysym.sym == SDLK_F7)
        toggle_halt();
      else if (menu_open())
        menu_eventkey(event);
      else
        program_eventkey(event);
      // A screen that asked for the control menu gets it at once, as a taken click would.
      if (want_menu >= 0) {
        open_menu(want_menu);
        want_menu = -1;
      }
      break;
    case SDL_KEYUP:
      program_eventkey(event);
      break;
    case SDL_JOYAXISMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      program_eventjoy(event);
      break;
    case SDL_MOUSEBUTTONDOWN:
      route_mouse_press(event);
      break;
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      program_eventmouse(event);
      break;
    default:
      break;
  }
  if (clickConnected) program_interface();
}
