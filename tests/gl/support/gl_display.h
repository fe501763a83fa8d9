// The game's GL start-up for tests that draw whole frames through display(): blending
// as the shell sets it, the five programs, and the display start-up, on a window opened
// by open_window.
#ifndef VELL_TEST_GL_DISPLAY_H
#define VELL_TEST_GL_DISPLAY_H

#include <vector>

#include "gl_window.h"

namespace gltest {

// Builds the programs and runs display_init with gl2 as glsl says (on the GLSL back end
// that builds the render-to-texture target too); leaves gl2 false.
void start_display(bool glsl);

// The state a game frame finds on the chosen back end: nothing recorded, blending on,
// the clear colour the last frame left, and rand seeded alike for every frame.
void prepare_frame(bool glsl);

// One frame through display() from prepare_frame; returns the whole window's pixels.
// Leaves gl2 false.
std::vector<rgba> display_frame(bool glsl);

// After a test that built a level: the player controllers and every automaton die, the
// worlds are freed and the banner is cleared.
void end_game();

}  // namespace gltest

#endif
