// Widgets and the keyboard focus.
#ifndef VELL_WIDGET_H
#define VELL_WIDGET_H

#include <SDL.h>

extern bool clickConnected;  // a widget took the current event

class KeyboardControl {
 public:
  static KeyboardControl* focus;  // the one widget that receives key-downs
  virtual ~KeyboardControl() {}
  virtual void key(unsigned short unicode, SDLKey sym) = 0;
};

#endif
