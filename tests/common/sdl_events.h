// Synthetic SDL events, as the shell would receive them from SDL.
#ifndef VELL_TEST_SDL_EVENTS_H
#define VELL_TEST_SDL_EVENTS_H

#include <SDL.h>

// Builds SDL input events by hand, so a test can feed them to an event handler without a real
// keyboard or joystick. Each joystick helper zeroes the whole event, sets its type and fills the
// union member that type selects; the key helpers do the same through this function.
inline SDL_Event key_event(bool down, int sym, Uint16 unicode = 0) {
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.type = e.type;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = (SDLKey)sym;
  e.key.keysym.unicode = unicode;
  return e;
}

inline SDL_Event key_down(int sym, Uint16 unicode = 0) { return key_event(true, sym, unicode); }
inline SDL_Event key_up(int sym, Uint16 unicode = 0) { return key_event(false, sym, unicode); }

inline SDL_Event joy_button(bool down, int which, int button) {
  SDL_Event e = {};
  e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
  e.jbutton.which = (Uint8)which;
  e.jbutton.button = (Uint8)button;
  e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// The value is narrowed to 16 signed bits, so keep it within -32768 to 32767.
inline SDL_Event joy_axis(int which, int axis, int value) {
  SDL_Event e = {};
  e.type = SDL_JOYAXISMOTION;
  e.jaxis.which = (Uint8)which;
  e.jaxis.axis = (Uint8)axis;
  e.jaxis.value = (Sint16)value;
  return e;
}

inline SDL_Event joy_hat(int which, int hat, int value) {
  SDL_Event e = {};
  e.type = SDL_JOYHATMOTION;
  e.jhat.which = (Uint8)which;
  e.jhat.hat = (Uint8)hat;
  e.jhat.value = (Uint8)value;
  return e;
}

#endif
