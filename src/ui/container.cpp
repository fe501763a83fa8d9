#include "ui/container.h"

void clicked(cpShape*, void*) {}
void wheeled(cpShape*, void*) {}
