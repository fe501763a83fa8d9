// Closes whatever menu a test opened and ends its binding capture, and forgets the
// joysticks the test made up.
#ifndef VELL_TEST_MENU_RESET_H
#define VELL_TEST_MENU_RESET_H

#include "automata/automaton.h"
#include "shell/shell.h"
#include "ui/menu.h"

inline void menu_reset() {
  wantClearUi = true;
  program_interface();
  for (automaton* a : automata) a->die();
  automata_deletion_pass();
  joysticks.clear();
}

#endif
