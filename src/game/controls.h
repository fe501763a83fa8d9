// Control records: how each player drives the game, and the controls file that keeps them.
#ifndef VELL_CONTROLS_H
#define VELL_CONTROLS_H

#include <stdint.h>
#include <iosfwd>
#include <string>

#include "automata/automaton.h"

struct single_control {
  int32_t key = 0;      // SDL key symbol, 0 for none
  int32_t button = -1;  // joystick button, -1 for none
  int32_t axis = -1;
  int32_t hat = -1;
  std::string readable() const;
};

enum {
  BIND_MOVE_LEFT, BIND_MOVE_UP, BIND_MOVE_RIGHT, BIND_MOVE_DOWN,
  BIND_FIRE_LEFT, BIND_FIRE_UP, BIND_FIRE_RIGHT, BIND_FIRE_DOWN,
  BIND_SNAP, BIND_COUNT
};

const int DEVICE_KEYBOARD = -1;
const int DEVICE_NEVER_SET = -2;

struct control_record {
  int32_t device = DEVICE_KEYBOARD;  // -1 keyboard, -2 never set, else a joystick index
  uint8_t single_fire = 0;
  single_control bindings[BIND_COUNT];
};

const int control_record_bytes = 152;  // size of one record in the controls file
const int max_joystick_name = 512;

extern control_record defaults[2];       // live bindings of each player
extern control_record file_defaults[2];  // mirror of the controls file
extern std::string file_jnames[2];
extern const int32_t controls_file_version;
extern const char* controls_file_name;   // in the working directory

// An automaton driven by one device's bindings: a player, or the binding capture.
class control_handler : public event_automaton {
 public:
  control_record controls;
  explicit control_handler(int device);
};

void save_controls();
void load_controls();
void push_controls(int player);

void s_bwrites(std::ofstream& out, std::string s);
std::string s_breads(std::ifstream& in);

#endif
