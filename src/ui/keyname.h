// Names of keys and bindings for people.
#ifndef VELL_KEYNAME_H
#define VELL_KEYNAME_H

#include <SDL.h>

// A printable key as its own character, in a static buffer the next call overwrites;
// any other key as a fixed text, "[Unknown key]" when it has no name.
const char* readableKey(SDLKey key);

#endif
