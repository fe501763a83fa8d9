// The mode selector shared by every screen around play, and the title screen.
#ifndef VELL_TITLE_H
#define VELL_TITLE_H

#include "automata/type_automaton.h"

class modeset_automaton : public type_automaton {
 public:
  void input(SDL_Event& event) override;
  // The mode line at (col, row), the current mode's digit inverse.
  void drawmode(int col, int row, bool bright);
};

// Handles the mode keys of a key-down: 1, 2, 3 pick a mode, Left and Right step.
void mode_keys(SDL_Event& event);

class attract_automaton : public modeset_automaton {
 public:
  bool started = false;  // one match per title screen, however many keys arrive
  attract_automaton();
  void tick() override;
  // F1 and F2 ask for the control menu of player 1 or 2; other keys as the title says.
  void input(SDL_Event& event) override;
};

// Keys that only choose or are reserved, and so never start a match from the title.
bool title_key_starts_match(SDLKey key);

#endif
