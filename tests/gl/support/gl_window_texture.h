// A small GL window for the texture tests, opened once per process.
#ifndef VELL_GL_WINDOW_TEXTURE_H
#define VELL_GL_WINDOW_TEXTURE_H

// Opens SDL video and a 64 x 64 OpenGL window with a current context, or fails the
// calling test.
void texture_test_window();

#endif
