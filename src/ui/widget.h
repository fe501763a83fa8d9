// Widgets and the keyboard focus: labels, buttons, text and numeric fields, check boxes.
#ifndef VELL_WIDGET_H
#define VELL_WIDGET_H

#include <SDL.h>
#include <stdint.h>
#include <string>

#include "physics/physics.h"
#include "shell/hooks.h"

class texture_slice;

// The check-box icons, shared by every check box: loaded on first use, never freed.
extern texture_slice* iChecked;
extern texture_slice* iUnchecked;

class ControlBase {
 public:
  std::string label;     // each newline starts a new drawn line
  bool boxed;            // a filled box behind the label; a click on it counts as taken
  bool lit = false;      // the box is drawn in the focus colour
  double x = 0, y = 0;   // centre in UI units, written by the container's layout
  cpShape* shape = nullptr;        // hit box while laid out, owned
  texture_slice* image = nullptr;  // icon drawn in the box
  uint32_t colour = 0xFFFFFFFF;    // label colour, bytes R, G, B, A
  bool hidden = false;             // neither drawn nor hit
  bool imageSet = false;           // image is shared and not ours to delete

  ControlBase(std::string label, bool boxed);
  ControlBase(const ControlBase&) = delete;
  ControlBase& operator=(const ControlBase&) = delete;
  // Leaves shape alone: a container disconnects a widget before deleting it.
  virtual ~ControlBase();
  virtual void click();
  virtual void wheel(int notches);
  virtual void disconnect(cpSpace* space);
};

class KeyboardControl : public ControlBase {
 public:
  static KeyboardControl* focus;  // the one widget that receives key-downs

  KeyboardControl(std::string label, bool takeFocusNow, bool boxed);
  ~KeyboardControl() override;
  void click() override;
  virtual void loseFocus();
  virtual void takeFocus();
  virtual void key(unsigned short unicode, SDLKey sym);
};

// A one-line field that edits its own label.
class TextControl : public KeyboardControl {
 public:
  ControlBase* next;  // clicked on Return; may be null

  TextControl(std::string label, bool takeFocus, ControlBase* next);
  void key(unsigned short unicode, SDLKey sym) override;
};

// A number driven by the wheel, the up and down arrows, or typed in and parsed when the
// field loses the focus. The label shows the value except while it is being edited.
class WheelControl : public TextControl {
 public:
  double value, min, max, step;

  // The value is kept as given, unclamped, until the first change.
  WheelControl(double value, double min, double max, double step);
  void wheel(int notches) override;
  void loseFocus() override;
  void key(unsigned short unicode, SDLKey sym) override;
  virtual void changedIs();

 protected:
  void clamp();
};

class CheckControl;

// Check boxes that behave like radio buttons: at most one member is on.
struct CheckGroup {
  CheckControl* current = nullptr;
  void check(CheckControl* c);
};

class CheckControl : public ControlBase {
 public:
  bool imageMode;     // shows the shared icons instead of lighting the box
  CheckGroup* group;  // may be null
  bool checked = false;

  CheckControl(std::string label, bool imageMode, CheckGroup* group);
  ~CheckControl() override;
  void click() override;
  virtual void justUpdatedCheck();
  virtual void uncheck();
};

// The text of a numeric field: three significant digits, tiny magnitudes as 0.
std::string doubleToString(double v);

// Hexcone conversions, hue in degrees; inputs are clamped to [0, 1]. An achromatic colour
// has s = 0 and the undefined hue -1; a hue outside [0, 360) is read as 0. The game
// never calls them.
void RGBtoHSV(double r, double g, double b, double* h, double* s, double* v);
void HSVtoRGB(double* r, double* g, double* b, double h, double s, double v);

#endif
