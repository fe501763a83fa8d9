// The control menu: a device screen, a binding screen and a tuning wheel, each a column
// of widgets built on request by program_interface.
#ifndef VELL_MENU_H
#define VELL_MENU_H

#include <string>
#include <vector>

#include "shell/hooks.h"
#include "ui/container.h"
#include "ui/widget.h"

// A request: which screen to build next, and whether to clear the current one first.
enum { WANT_BINDINGS = 3, WANT_DEVICES = 4, WANT_TUNING = 5 };
extern int want;           // set back to 0 by every program_interface
extern bool wantClearUi;
extern int current_player;    // whose bindings the menu edits, 0 or 1
extern int current_joystick;  // the device chosen: -1 keyboard, else a joystick index
extern std::vector<ContainerBase*> columns;  // the containers of the current menu

// A device's name as the menu shows it, on its button and on the binding screen: one
// line no wider than button_width at the current font size (text/fit_line.h). The name
// itself, as saved, stays as it is.
std::string deviceLabel(const std::string& name);

// A device button of the device screen: a click asks for the binding screen.
class ChooseJoystickButton : public ControlBase {
 public:
  int joystick;  // -1 for the keyboard
  ChooseJoystickButton(std::string label, int joystick);
  void click() override;
};

enum MiscButtonType { MISC_BUTTON_BACK = 4 };

class MiscButton : public ControlBase {
 public:
  MiscButtonType type;
  MiscButton(std::string label, MiscButtonType type);
  void click() override;  // Back clears the menu
};

// A numeric wheel that writes every change through to the number it edits.
class DoubleBound : public WheelControl {
 public:
  double* target;
  // Shows the target's value; the target itself is written only by a change.
  DoubleBound(double* target, double min, double max, double step);
  void changedIs() override;
};

#endif
