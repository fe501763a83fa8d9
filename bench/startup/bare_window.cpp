// The least a program can do to show a frame in the game's window: open the same
// full-screen OpenGL window with the same attributes, clear it, swap once, quit.
#include <GL/gl.h>
#include <SDL.h>
#include <stdio.h>

int main(int, char**) {
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
  SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
  if (!SDL_SetVideoMode(info->current_w, info->current_h, 0, SDL_FULLSCREEN | SDL_OPENGL)) {
    fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
    SDL_Quit();
    return 2;
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapBuffers();
  SDL_Quit();
  return 0;
}
