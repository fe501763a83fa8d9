// The control menu.
#ifndef VELL_MENU_H
#define VELL_MENU_H

// Builds or rebuilds the menu that was asked for.
void program_interface();

#endif
