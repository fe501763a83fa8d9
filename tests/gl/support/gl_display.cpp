/*
 * Starts the display code, draws single frames through it and tears a level down again.
 * start_display must come before the first frame; prepare_frame then picks the back end through
 * the global gl2, which stays set until display_frame has read the pixels.
 */
#include "gl_display.h"

#include <stdlib.h>

#include <GL/gl.h>

#include "automata/automaton.h"
#include "display/display.h"
#include "game/banner.h"
#include "game/player_handler.h"
#include "game/world.h"
#include "gl_programs.h"
#include "render/glstate.h"
#include "shell/shell.h"

namespace gltest {

static void game_blending() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void start_display(bool glsl) {
  reset_state();
  build_programs();
  game_blending();
  gl2 = glsl;
  display_init();
  gl2 = false;
}

void prepare_frame(bool glsl) {
  // The clear colour is the one thing a frame leaves for the next: keep it.
  GLfloat clear[4];
  // Read first, because reset_state sets the clear colour to black.
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  reset_state();
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
  // Needed again, since reset_state turned blending off.
  game_blending();
  start_frame(glsl);
  srand(1);  // the exits' flicker
}

std::vector<rgba> display_frame(bool glsl) {
  prepare_frame(glsl);
  display();
  std::vector<rgba> pixels = read_pixels(0, 0, surfacew, surfaceh);
  gl2 = false;
  return pixels;
}

void end_game() {
  player_handler::end_all();
  for (automaton* a : automata) a->die();
  automata_deletion_pass();
  free_worlds();
  displaying.clear();
}

}  // namespace gltest
