// Display start-up and the per-frame composition.
#ifndef VELL_DISPLAY_H
#define VELL_DISPLAY_H

void display_init();
void display();

#endif
