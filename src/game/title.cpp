/*
 * Turns key presses into a choice of game mode and, on the title screen, into a match or a request
 * for a control menu. mode_keys writes the shared game_mode, and drawmode reads it to mark the
 * chosen digit. Once the title screen has queued a match, it still takes mode keys but ignores the
 * rest.
 */
#include "game/title.h"

#include <string>

#include "game/level.h"
#include "game/match.h"
#include "game/program.h"
#include "shell/resource.h"

void mode_keys(SDL_Event& event) {
  if (event.type != SDL_KEYDOWN) return;
  switch (event.key.keysym.sym) {
    case SDLK_1: game_mode = 0; break;
    case SDLK_2: game_mode = 1; break;
    case SDLK_3: game_mode = 2; break;
    case SDLK_LEFT: game_mode = game_mode - 1 > 0 ? game_mode - 1 : 0; break;
    case SDLK_RIGHT: game_mode = game_mode + 1 < 2 ? game_mode + 1 : 2; break;
    default: break;
  }
}

void modeset_automaton::input(SDL_Event& event) {
  mode_keys(event);
}

void modeset_automaton::drawmode(int col, int row, bool bright) {
  std::string line = bright ? "MODE:  1 / 2 / 3" : "mode: 1 / 2 / 3";
  // The digits stand four characters apart: with bright set, mode 2 gives 7 + 8 = 15, the final 3.
  size_t digit = (bright ? 7 : 6) + 4 * game_mode;
  if (digit < line.size()) line[digit] = (char)(line[digit] | 0x80);
  set(col, row, line, false);
}

attract_automaton::attract_automaton() {
  char path[resource_path_bytes];
  internalPath(path, "body_attract.obj", 0, 0);
  load_text(path);
}

void attract_automaton::tick() {
  drawmode(12, 20, false);
}

bool title_key_starts_match(SDLKey key) {
  if (key >= SDLK_F1 && key <= SDLK_F12) return false;
  if (key >= SDLK_0 && key <= SDLK_9) return false;
  switch (key) {
    case SDLK_TAB: case SDLK_UP: case SDLK_DOWN: case SDLK_RIGHT: case SDLK_LEFT:
      return false;
    default:
      return true;
  }
}

void attract_automaton::input(SDL_Event& event) {
  mode_keys(event);
  if (event.type != SDL_KEYDOWN || started) return;
  SDLKey key = event.key.keysym.sym;
  // Tested before title_key_starts_match, which refuses the function keys F1 to F12.
  if (key == SDLK_F1 || key == SDLK_F2) {
    want_menu = key == SDLK_F1 ? 0 : 1;
    return;
  }
  if (!title_key_starts_match(key)) return;
  started = true;
  game_halt = false;
  map_init();
  queue_screen(new vell_automaton);
}
