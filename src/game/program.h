// The program: the game's own state beside the hooks it gives the shell (shell/hooks.h).
#ifndef VELL_PROGRAM_H
#define VELL_PROGRAM_H

#include <SDL.h>
#include <stdint.h>

#include "physics/physics.h"
#include "shell/hooks.h"

extern bool want_ending;  // anyone sets it; the next program_update shows the ending screen
extern const uint32_t playerColor[4];  // packed player colours; the level and the menu use them

// program_init, to start the run over from the logo screen.
void program_reinit();

// program_init, before the controls file is read: the program's own bindings.
void set_default_bindings();

#endif
