/*
 * Opens the SDL window that carries the GL context and gives tests a known state to draw from.
 * open_window must come first, since the other functions make GL calls. A test then usually goes
 * through reset_state, start_frame and a projection, draws, and fetches the result with
 * read_pixels; nothing here swaps buffers.
 */
#include "gl_window.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>

#include "render/glstate.h"
#include "render/matrix.h"
#include "render/shaders.h"
#include "shell/shell.h"

namespace gltest {

void open_window(int w, int h) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
      fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
      exit(1);
    }
    atexit(SDL_Quit);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Surface* surface = SDL_SetVideoMode(w, h, 0, SDL_OPENGL);
  if (!surface) {
    fprintf(stderr, "SDL_SetVideoMode %dx%d: %s\n", w, h, SDL_GetError());
    exit(1);
  }
  surfacew = surface->w;
  surfaceh = surface->h;
  // Height over width, so 800 x 600 gives 0.75; without the cast, integer division would give 0.
  aspect = (double)surfaceh / surfacew;
  glViewport(0, 0, surfacew, surfaceh);
}

void reset_state() {
  gl2 = false;
  glUseProgram(0);
  p = &p_dummy;
  rinseGl();
  tqMatrixInit();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  for (GLenum array : glcsEnum) glDisableClientState(array);
  for (GLuint a = 0; a < 3; a++) glDisableVertexAttribArray(a);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4f(1, 1, 1, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // GL may hold several error flags, so they are taken until none is left and a later check sees
  // only newer errors.
  while (glGetError() != GL_NO_ERROR) {
  }
}

void start_frame(bool glsl) {
  gl2 = glsl;
  if (glsl) glEnableVertexAttribArray(0);
  tqVertexArrayOn();
}

void start_blended_frame() {
  reset_state();
  start_frame(false);
  glEnable(GL_BLEND);
  // The source factor GL_ONE expects colour already multiplied by alpha: half-transparent white is
  // (0.5, 0.5, 0.5, 0.5).
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void pixel_projection() {
  tqMatrixMode(GL_PROJECTION);
  tqLoadIdentity();
  // Pixel (0, 0) has its centre at (0.5, 0.5) in these units.
  tqOrtho(0, (float)surfacew, 0, (float)surfaceh, -1, 1);
  tqMatrixMode(GL_MODELVIEW);
  tqLoadIdentity();
}

unsigned int solid_texture(rgba colour, int w, int h) {
  std::vector<rgba> texels((size_t)w * h, colour);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return texture;
}

std::vector<rgba> read_pixels(int x, int y, int w, int h) {
  std::vector<rgba> out((size_t)w * h);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
  return out;
}

rgba pixel(int x, int y) {
  return read_pixels(x, y, 1, 1)[0];
}

}  // namespace gltest
