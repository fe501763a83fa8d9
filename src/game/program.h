// The program: the game's own state beside the hooks it gives the shell (shell/hooks.h).
#ifndef VELL_PROGRAM_H
#define VELL_PROGRAM_H

#include <SDL.h>
#include <stdint.h>

#include "physics/physics.h"
#include "shell/hooks.h"

extern bool want_ending;  // asks the update for the ending screen
extern const uint32_t playerColor[4];

void program_reinit();

// The program's own bindings, before any controls file.
void set_default_bindings();

#endif
