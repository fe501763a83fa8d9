// One player's controller: latches the bound inputs, steers the player's box once per
// game step, and carries the player's camera.
#ifndef VELL_PLAYER_HANDLER_H
#define VELL_PLAYER_HANDLER_H

#include <SDL.h>
#include <vector>

#include "automata/automaton.h"
#include "game/controls.h"
#include "physics/vect.h"

class player_info;

class player_handler : public control_handler {
 public:
  int space;               // index into spaces of the player's world
  int player;              // slot 0 or 1
  player_info* steered;    // may be null: then the handler does nothing
  player_info* viewed;
  double axes[4];          // axis slots of bindings 0, 1, 4, 5: value / 32768
  int axis_ticks[4];       // ticks when each slot was last written
  bool current[BIND_COUNT];  // held now
  bool sampled[BIND_COUNT];  // held at some time since the last tick
  cpVect facing;
  int wrapx, wrapy;        // -1, 0, +1: the view passes a level edge
  double zoom;
  cpVect camera;           // world units

  static std::vector<player_handler*> all_players;  // live handlers, in creation order

  player_handler(player_info* p, int space, int joystick, int player);
  void tick() override;
  void input(SDL_Event& event) override;
  void update_camera();
  void apply_camera(bool flipY);
  void setv(cpVect v);

  // Ends every listed handler (they die at the next deletion pass) and empties the list.
  static void end_all();
};

#endif
