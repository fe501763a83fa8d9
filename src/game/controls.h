// Control records: how each player drives the game, and the controls file that keeps them.
#ifndef VELL_CONTROLS_H
#define VELL_CONTROLS_H

#include <stdint.h>
#include <iosfwd>
#include <string>

#include "automata/automaton.h"

// One binding; any mix of the four inputs may be set.
struct single_control {
  int32_t key = 0;      // SDL key symbol, 0 for none
  int32_t button = -1;  // joystick button, -1 for none
  int32_t axis = -1;    // joystick axis, -1 for none
  int32_t hat = -1;     // joystick hat, -1 for none
  // The menu's label text for the binding.
  std::string readable() const;
};

// Index of each action in a record's bindings.
enum {
  BIND_MOVE_LEFT, BIND_MOVE_UP, BIND_MOVE_RIGHT, BIND_MOVE_DOWN,
  BIND_FIRE_LEFT, BIND_FIRE_UP, BIND_FIRE_RIGHT, BIND_FIRE_DOWN,
  BIND_SNAP, BIND_COUNT
};

const int DEVICE_KEYBOARD = -1;
const int DEVICE_NEVER_SET = -2;

// All of one player's bindings, as kept in memory and in the controls file.
struct control_record {
  int32_t device = DEVICE_KEYBOARD;  // -1 keyboard, -2 never set, else a joystick index
  uint8_t single_fire = 0;           // one fire binding stands for all four directions
  single_control bindings[BIND_COUNT];
};

const int control_record_bytes = 152;  // size of one record in the controls file
const int max_joystick_name = 512;     // a longer name in the file is skipped

extern control_record defaults[2];       // live bindings of each player
extern control_record file_defaults[2];  // mirror of the controls file
extern std::string file_jnames[2];
// The bytes of a record load_controls skipped (length word, name and record), written
// back as they are until push_controls replaces that player's record; empty when none.
extern std::string file_skipped[2];
extern const int32_t controls_file_version;
extern const char* controls_file_name;   // in the working directory

// An automaton driven by one device's bindings: a player, or the binding capture.
class control_handler : public event_automaton {
 public:
  control_record controls;
  explicit control_handler(int device);
};

// The binding capture, after each finished binding: writes file_defaults to the file.
// False, with one line on standard error, when the save failed; the previous file is
// then kept as it was. True once the new file has replaced it, though the folder could
// not be synced after. The new file keeps an old regular file's permission bits.
bool save_controls();
// program_init, once: reads the file into file_defaults and takes each record whose
// device is the keyboard or a joystick present now into defaults. A bad file changes
// nothing from the first record that does not read whole.
void load_controls();
// The binding capture, before save_controls: copies the player's live bindings and the
// name of its joystick into the file's mirror.
void push_controls(int player);

// A length-prefixed string as the file keeps it; the reader sets failbit on a bad one.
void s_bwrites(std::ostream& out, std::string s);
std::string s_breads(std::ifstream& in);

#endif
