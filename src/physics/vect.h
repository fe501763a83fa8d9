// The physics library's vector type and its inline helpers, without the rest of it.
#ifndef VELL_VECT_H
#define VELL_VECT_H

#include <chipmunk/chipmunk_types.h>
#include <chipmunk/cpVect.h>
#include <chipmunk/cpBB.h>

#endif
