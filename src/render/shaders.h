// Shader programs of the GLSL back end.
#ifndef VELL_SHADERS_H
#define VELL_SHADERS_H

void gl2Basic();

#endif
