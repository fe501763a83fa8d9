// The frame composition's pieces, for the render-to-texture pass and for tests.
#ifndef VELL_FRAME_H
#define VELL_FRAME_H

#include <stdint.h>

class player_handler;

// cpSpace shape-iteration callbacks: push a shape's quad into scratch list 0 coloured
// by its collision type, or push nothing.
void display_static(void* shape, void* data);
void display_active(void* shape, void* data);
// Lists 0 and 1 of scratch, then the wrap-around copies for p.
void draw_all_arrays(player_handler* p);
void reset_arrays();
uint32_t randomColor();  // the game never calls it

#endif
