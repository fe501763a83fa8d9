// The GL state layer: which back end draws.
#ifndef VELL_GLSTATE_H
#define VELL_GLSTATE_H

extern bool gl2;  // false: fixed-function arrays; true: GLSL programs

#endif
