/*
 * Opens one SDL OpenGL window and returns at once on calls after a success.
 */
#include "gl/support/gl_window_texture.h"

#include <SDL.h>
#include <gtest/gtest.h>

void texture_test_window() {
  static bool open = false;
  if (open) return;
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_NE(SDL_SetVideoMode(64, 64, 0, SDL_OPENGL), nullptr) << SDL_GetError();
  open = true;
}
