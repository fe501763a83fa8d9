// Containers of widgets and their hit tests.
#ifndef VELL_CONTAINER_H
#define VELL_CONTAINER_H

#include "game/physics.h"

// Point-query callbacks for a mouse press: a widget that takes it sets clickConnected.
void clicked(cpShape* shape, void* data);
void wheeled(cpShape* shape, void* data);

#endif
