// Display start-up and the per-frame composition.
#ifndef VELL_DISPLAY_H
#define VELL_DISPLAY_H

// Tuning values; element 0 is the blur amount, edited by the menu's tuning wheel.
extern double debug_floats[3];

void display_init();
void display();

#endif
