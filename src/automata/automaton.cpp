/*
 * Runs the passes over the registered automata and swaps the current screen. push saves the list
 * positions in the automaton, so the deletion pass erases it without a search. A queued screen
 * waits in next_cli until the install pass hands it to newtype.
 */
#include "automata/automaton.h"

#include "automata/type_automaton.h"
#include "shell/shell.h"

std::list<automaton*> automata;
std::list<event_automaton*> event_automata;
std::vector<automaton*> dying_auto;
std::vector<event_automaton*> dying_event_auto;
type_automaton* cli = nullptr;
type_automaton* next_cli = nullptr;

// With period 1, frame runs -1, 0, 1, and the third tick starts phase 1 at frame 0: a phase lasts
// period + 1 ticks.
void automaton::tick() {
  frame++;
  if (period >= 0 && frame > period) {
    phase++;
    frame = 0;
  }
}

void automaton::die() {
  dying_auto.push_back(this);
}

void automaton::draw() {}

void automaton::push() {
  in_automata = automata.insert(automata.end(), this);
}

void event_automaton::die() {
  // A second entry would make the deletion pass erase and delete it twice.
  if (dying) return;
  dying = true;
  dying_event_auto.push_back(this);
}

void event_automaton::push() {
  automaton::push();
  in_event_automata = event_automata.insert(event_automata.end(), this);
}

void event_automaton::input(SDL_Event&) {}

void newtype(type_automaton* screen) {
  if (cli) cli->die();
  cli = screen;
  screen->push();
}

void BackOut() {
  if (!cli) Quit(0);
  cli->BackOut();
}

// The walks take each successor only after the call returns, so automata pushed during
// a pass are reached in the same pass; nothing is erased until the deletion pass.
void automata_tick_pass() {
  for (auto it = automata.begin(); it != automata.end(); ++it) (*it)->tick();
}

void automata_deletion_pass() {
  for (automaton* a : dying_auto) {
    automata.erase(a->in_automata);
    delete a;
  }
  dying_auto.clear();
  for (event_automaton* a : dying_event_auto) {
    automata.erase(a->in_automata);
    event_automata.erase(a->in_event_automata);
    delete a;
  }
  dying_event_auto.clear();
}

void automata_install_screen() {
  if (!next_cli) return;
  type_automaton* screen = next_cli;
  // Cleared first, since queue_screen deletes what next_cli holds: a call during newtype would
  // free the screen being installed.
  next_cli = nullptr;
  newtype(screen);
}

void automata_deliver(SDL_Event& event) {
  for (auto it = event_automata.begin(); it != event_automata.end(); ++it) (*it)->input(event);
}

void automata_draw_pass() {
  for (automaton* a : automata)
    if (a->visible) a->draw();
}

void queue_screen(type_automaton* screen) {
  delete next_cli;  // never registered; its destructor clears next_cli
  next_cli = screen;
}
