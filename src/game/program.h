// The game's hooks: what the shell calls at start, every frame and for every event.
#ifndef VELL_PROGRAM_H
#define VELL_PROGRAM_H

#include <SDL.h>
#include <stdint.h>

#include "physics/physics.h"

extern bool game_halt;    // F7: only the automata run
extern bool want_ending;  // asks the update for the ending screen
extern cpSpace* uiSpace;  // hit boxes of every widget
extern const uint32_t playerColor[4];

void program_init();
void program_reinit();
void program_update();
void program_eventkey(SDL_Event& event);
void program_eventjoy(SDL_Event& event);
void program_eventmouse(SDL_Event& event);
void AboutToQuit();

// The program's own bindings, before any controls file.
void set_default_bindings();

#endif
