/*
 * Builds, replaces and removes the control menu's screens. Button clicks only record a request in
 * the shared globals; program_interface carries it out by clearing the old widgets, building the
 * wanted screen and then matching the cursor and text screen to the result. The delay matters
 * because clearing deletes widgets, and a clicked button must outlive its own click. The binding
 * screen also starts a capture that holds pointers into its widgets, so both have to end together.
 */
#include "ui/menu.h"

#include <sstream>

#include "automata/type_automaton.h"
#include "display/display.h"
#include "game/controls.h"
#include "game/program.h"
#include "shell/shell.h"
#include "text/fit_line.h"
#include "text/font.h"
#include "ui/capture.h"

int want = 0;
bool wantClearUi = false;
int current_player = 0;
int current_joystick = -1;
std::vector<ContainerBase*> columns;

ChooseJoystickButton::ChooseJoystickButton(std::string label, int joystick)
    : ControlBase(label, true), joystick(joystick) {}

void ChooseJoystickButton::click() {
  wantClearUi = true;
  want = WANT_BINDINGS;
  current_joystick = joystick;
}

MiscButton::MiscButton(std::string label, MiscButtonType type)
    : ControlBase(label, true), type(type) {}

// Leaves want alone, so with no other request pending the next program_interface clears the menu
// and builds nothing in its place.
void MiscButton::click() {
  if (type == MISC_BUTTON_BACK) wantClearUi = true;
}

DoubleBound::DoubleBound(double* target, double min, double max, double step)
    : WheelControl(*target, min, max, step), target(target) {}

// The base call refreshes the label first. Leaving the field also ends up here when the typed text
// was rejected, and the target is then written again with the last accepted value.
void DoubleBound::changedIs() {
  WheelControl::changedIs();
  *target = value;
}

// Made with the widget, never per frame: a frame costs the same however long the name.
// Without a font (the widget tests) nothing is measured.
std::string deviceLabel(const std::string& name) {
  return fit_line(name, button_width * surfaceh * 0.5f,
                  [](const char* s) { return uiFont ? textPixelWidth(s) : 0.0f; });
}

static ControlBase* text_label(std::string text) {
  return new ControlBase(text, false);
}

static std::string player_text(const char* after) {
  std::ostringstream out;
  out << "Player " << current_player + 1 << after;
  return out.str();
}

static void device_screen() {
  ContainerBase* column = new ContainerBase(uiSpace, 0.0);
  columns.push_back(column);
  column->add(text_label(player_text(" should use:")));
  column->add(new ChooseJoystickButton("Keyboard", DEVICE_KEYBOARD));
  for (size_t i = 0; i < joysticks.size(); i++)
    column->add(new ChooseJoystickButton(deviceLabel(joysticks[i].name), (int)i));
  column->commit();
}

// The capture's pointers to its prompts, note and Back button are all filled in before push, so it
// never starts with a widget missing. A current_joystick of 0 or more must still be a valid index
// into joysticks.
static void binding_screen() {
  control_guisetter* capture = new control_guisetter(current_joystick, current_player);
  defaults[current_player].single_fire = 0;
  SquishContainer* rows = new SquishContainer(uiSpace, 0.0);
  columns.push_back(rows);
  rows->add(text_label(player_text("")));
  rows->add(text_label(current_joystick < 0 ? "Keyboard"
                                            : deviceLabel(joysticks[current_joystick].name)));
  rows->add(text_label(""));
  // The loop variable is a reference to the pointer, so each new label is stored in the capture
  // itself as well as in the column.
  for (ControlBase*& prompt : capture->labels) {
    prompt = text_label("");
    rows->add(prompt);
  }
  capture->note = text_label("");
  rows->add(capture->note);
  MiscButton* back = new MiscButton("Back", MISC_BUTTON_BACK);
  back->hidden = true;
  capture->back = back;
  rows->add(back);
  rows->commit();
  capture->push();
}

static void tuning_wheel() {
  ContainerBase* column = new ContainerBase(uiSpace, 0.75);
  columns.push_back(column);
  for (int i = 0; i < 4; i++) column->add(text_label(""));
  column->add(new DoubleBound(&debug_floats[0], -1000.0, 1000.0, 1.0));
  column->commit();
}

// A capture still waiting writes to the widgets of the screen being deleted: it ends
// with its screen.
static void clear_menu() {
  for (event_automaton* a : event_automata)
    if (control_guisetter* capture = dynamic_cast<control_guisetter*>(a)) capture->detach();
  for (ContainerBase* c : columns) delete c;
  columns.clear();
  resetScrollmax();
  wantClearUi = false;
}

// The widgets are drawn over the text screen, whose page would show through them; the
// cursor is there to point at the buttons.
static bool menu_shown = false;

// Acts only when the menu goes from closed to open or back. Going from the device screen to the
// binding screen empties and refills columns before this runs, so the cursor and text screen are
// left alone.
static void follow_menu() {
  bool open = menu_open();
  if (open == menu_shown) return;
  menu_shown = open;
  SDL_ShowCursor(open ? SDL_ENABLE : SDL_DISABLE);
  if (cli) cli->visible = !open;
}

// Clearing must come before building, since it deletes everything in columns and would take the
// new screen with it. Resetting want keeps the next call from building the same screen again.
void program_interface() {
  if (wantClearUi) clear_menu();
  switch (want) {
    case WANT_DEVICES: device_screen(); break;
    case WANT_BINDINGS: binding_screen(); break;
    case WANT_TUNING: tuning_wheel(); break;
    default: break;
  }
  want = 0;
  follow_menu();
}

void open_menu(int player) {
  current_player = player;
  want = WANT_DEVICES;
  wantClearUi = menu_open();
  program_interface();
}

// A request still waiting in want is dropped first; otherwise program_interface would build that
// screen right after clearing this one.
void close_menu() {
  want = 0;
  wantClearUi = true;
  program_interface();
}

bool menu_open() {
  return !columns.empty();
}

void menu_eventkey(SDL_Event& event) {
  for (event_automaton* a : event_automata)
    if (control_setterbase* capture = dynamic_cast<control_setterbase*>(a)) capture->input(event);
}
