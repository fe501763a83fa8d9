// The GL state layer: cached enables and client arrays, and the array-pointer and
// colour calls that work on either back end (fixed-function arrays or GLSL programs).
#ifndef VELL_GLSTATE_H
#define VELL_GLSTATE_H

#include <GL/gl.h>
#include <stdint.h>

extern bool gl2;  // false: fixed-function arrays; true: GLSL programs

// Recorded state of each managed capability and client array: 1 on, 0 off,
// 0xFF nothing recorded (the next request of either kind is always issued).
extern const GLenum gleEnum[2];   // GL_TEXTURE_2D, GL_DEPTH_TEST
extern uint8_t gleIs[2];
extern const GLenum glcsEnum[3];  // GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY
extern uint8_t glcsIs[3];

// Forgets every recorded state, also the shader state code; issues no GL call.
void rinseGl();

// Prepares the enables and arrays for the next vertex-array draw. The vertex array is
// left alone: it is turned on with tqVertexArrayOn.
void States(bool texture, bool colour, bool matrices);

// Turns the vertex array on through its record (glcsIs[0]). On the GLSL back end it only
// records: the position attribute is on in every program from the start.
void tqVertexArrayOn();

void tqEnable(unsigned int cap);
void tqDisable(unsigned int cap);
void tqEnableClientState(unsigned int array);
void tqDisableClientState(unsigned int array);

// Array pointers are never cached: each draw gives them after its States call.
void tqVertexPointer(int size, unsigned int type, int stride, const void* pointer);
void tqColorPointer(int size, unsigned int type, int stride, const void* pointer);
void tqTexCoordPointer(int size, unsigned int type, int stride, const void* pointer);
void tqColor4f(float r, float g, float b, float a);
void tqColor4ubv(unsigned char* v);

void tqGetIntegerv(unsigned int pname, int* params);
void tqGetBooleanv(unsigned int pname, unsigned char* params);
void tqGetPointerv(unsigned int pname, void** params);

#endif
