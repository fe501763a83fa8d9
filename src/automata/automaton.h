// Automata: everything that lives over time, ticked each game step and deleted only at
// the one safe point after all ticks.
#ifndef VELL_AUTOMATON_H
#define VELL_AUTOMATON_H

#include <SDL.h>
#include <list>
#include <vector>

#include "shell/hooks.h"

class automaton {
 public:
  int frame = -1;       // frames counted in the current phase
  int phase = 0;        // advanced by tick; screens use it as their state
  int period = 1;       // highest frame of a phase; negative: the phase never advances
  bool visible = false;
  std::list<automaton*>::iterator in_automata;

  virtual void tick();
  virtual void die();
  virtual void draw();
  virtual void push();
  virtual ~automaton() {}
};

class event_automaton : public automaton {
 public:
  std::list<event_automaton*>::iterator in_event_automata;
  bool dying = false;

  void die() override;
  void push() override;
  ~event_automaton() override {}
  virtual void input(SDL_Event& event);
};

class type_automaton;

extern std::list<automaton*> automata;
extern std::list<event_automaton*> event_automata;
extern std::vector<automaton*> dying_auto;
extern std::vector<event_automaton*> dying_event_auto;
extern type_automaton* cli;       // the current text screen
extern type_automaton* next_cli;  // a screen waiting to become current

void newtype(type_automaton* screen);

// The driver's passes, run by the per-frame update in this order.
void automata_tick_pass();
void automata_deletion_pass();
void automata_install_screen();
void automata_deliver(SDL_Event& event);
void automata_draw_pass();

// Queues a screen to replace the current one; a screen already waiting is deleted.
void queue_screen(type_automaton* screen);

#endif
