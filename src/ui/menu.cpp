#include "ui/menu.h"

void program_interface() {}
