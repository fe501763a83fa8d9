// Automata: everything that lives over time, ticked each game step and deleted only at
// the one safe point after all ticks.
//
// Lifetime: an automaton is made with new by whoever starts it. push registers it, after
// which the lists own it. die only queues it; it stays in the lists, is ticked, drawn and
// given events until the deletion pass, which alone erases and deletes it. So an
// automaton may die (or kill another) in any pass, and a pointer to it stays good until
// the next deletion pass. One that was never pushed is its creator's to delete.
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
  bool visible = false;                         // drawn by the draw pass
  std::list<automaton*>::iterator in_automata;  // its place in automata, set by push

  // The tick pass, once per game step: counts frame and moves to the next phase.
  virtual void tick();
  // Whoever ends it, at any time, once: queues it for the deletion pass.
  virtual void die();
  // The draw pass, every drawn frame while visible.
  virtual void draw();
  // Its starter, once, right after new: the lists take ownership.
  virtual void push();
  // Only the deletion pass, or the creator of one never pushed, deletes it.
  virtual ~automaton() {}
};

class event_automaton : public automaton {
 public:
  std::list<event_automaton*>::iterator in_event_automata;  // set by push
  bool dying = false;  // die was called; a second call is ignored

  void die() override;   // also leaves the event list at the deletion pass
  void push() override;  // registers it in both lists
  ~event_automaton() override {}
  // The delivery pass, for every event the program passes on, dying or not.
  virtual void input(SDL_Event& event);
};

class type_automaton;

extern std::list<automaton*> automata;              // every registered automaton, owned
extern std::list<event_automaton*> event_automata;  // those that take events, a subset
extern std::vector<automaton*> dying_auto;          // queued by die, deleted next pass
extern std::vector<event_automaton*> dying_event_auto;
extern type_automaton* cli;       // the current text screen, registered, or null
extern type_automaton* next_cli;  // a screen waiting to become current, not registered

// The current screen dies and screen, pushed here, takes its place: at start-up and from
// the install pass. Everything else uses queue_screen, which waits for that pass.
void newtype(type_automaton* screen);

// The driver's passes. program_update runs the first three each frame, in this order,
// halted or not; the program's event hooks deliver; display draws.
void automata_tick_pass();
void automata_deletion_pass();            // the one place automata are deleted
void automata_install_screen();           // the queued screen, if any, becomes current
void automata_deliver(SDL_Event& event);  // to every event automaton
void automata_draw_pass();                // every visible automaton

// Any code, any time: queues a screen (made with new, not pushed; the queue owns it) to
// replace the current one at the next install pass; a screen already waiting is deleted.
void queue_screen(type_automaton* screen);

#endif
