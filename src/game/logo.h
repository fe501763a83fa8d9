// The start-up logo, the failure screen and the ending screen.
#ifndef VELL_LOGO_H
#define VELL_LOGO_H

#include <stdint.h>

#include "automata/type_automaton.h"

extern const int32_t intro_press_at[11];  // the typist's key-press times

class logo_automaton : public type_automaton {
 public:
  int step = 0;  // logo key presses done, 0 to 11
  logo_automaton();
  void tick() override;
  void blit(int x, int y, int from, int n);
};

// The logo frame after which key press k has happened.
int logo_press_frame(int k);

class failure_automaton : public type_automaton {
 public:
  failure_automaton();
  void input(SDL_Event& event) override;
  void BackOut() override;
};

class dismiss_automaton : public type_automaton {
 public:
  dismiss_automaton();
};

#endif
