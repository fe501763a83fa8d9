/*
 * Runs the game one step per program_update: the automata tick first, then the worlds step, then
 * the cameras move and a requested ending is queued. program_init prepares the UI space and the
 * controls, then hands over to program_reinit, which starts the logo. Key and joystick events go
 * straight to the automata, while mouse events are dropped.
 */
#include "game/program.h"

#include "automata/automaton.h"
#include "game/logo.h"
#include "game/match.h"
#include "game/controls.h"
#include "game/player_handler.h"
#include "game/world.h"
#include "render/matrix.h"
#include "shell/shell.h"

bool game_halt = false;
bool want_ending = false;
int want_menu = -1;
cpSpace* uiSpace = nullptr;
const uint32_t playerColor[4] = {0xFF00FFFF, 0xFFFFFF00, 0xFFBFBFBF, 0xFFFF7FFF};

void set_default_bindings() {
  // Move left, up, right, down, Fire left, up, right, down, Snap.
  static const int32_t keys[2][BIND_COUNT] = {
      {SDLK_q, SDLK_a, SDLK_w, SDLK_s, SDLK_LSHIFT, 0, 0, 0, SDLK_q},
      {SDLK_p, SDLK_SEMICOLON, SDLK_o, SDLK_l, SDLK_SLASH, 0, 0, 0, SDLK_o},
  };
  for (int p = 0; p < 2; p++) {
    for (int b = 0; b < BIND_COUNT; b++) defaults[p].bindings[b].key = keys[p][b];
    defaults[p].single_fire = 1;
  }
}

void program_init() {
  uiSpace = cp53SpaceNew();
  set_default_bindings();
  file_defaults[0].device = DEVICE_NEVER_SET;
  file_defaults[1].device = DEVICE_NEVER_SET;
  load_controls();
  program_reinit();
}

void program_reinit() {
  newtype(new logo_automaton);
}

void program_update() {
  ticks++;
  automata_tick_pass();
  automata_deletion_pass();
  automata_install_screen();
  // A halt stops only the worlds and cameras: the automata have already ticked, and an ending
  // request waits.
  if (game_halt) return;
  std::vector<player_handler*>& players = player_handler::all_players;
  // The entities' hooks map window pixels into the world under the first camera.
  if (!players.empty()) {
    goOrtho();
    players[0]->apply_camera(true);
  }
  for (spaceinfo& world : spaces) world_step(&world);
  for (player_handler* h : players) h->update_camera();
  // Checked after the worlds step, so a request raised by a collision in this update is served in
  // the same one.
  if (want_ending) {
    want_ending = false;  // one ending screen per request
    game_stop();
    queue_screen(new dismiss_automaton);
  }
}

void program_eventkey(SDL_Event& event) {
  automata_deliver(event);
}

void program_eventjoy(SDL_Event& event) {
  automata_deliver(event);
}

void program_eventmouse(SDL_Event&) {}

void AboutToQuit() {}
