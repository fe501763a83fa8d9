/*
 * Captures a player's bindings one after another, with the phase counter as the index of the one
 * awaited. Each event passes through candidate, which turns it into a binding, and fits, which
 * checks it against those already taken; input then stores it and moves on to the next empty
 * place. After the last place, finish copies the result to the player's live record, applies it
 * and saves it. The on-screen version adds the prompts and reacts to the end of the capture.
 */
#include "ui/capture.h"

#include <math.h>

#include "game/program.h"
#include "ui/menu.h"

const char* const action_names[BIND_COUNT] = {
    "Move left", "Move up", "Move right", "Move down", "Fire left",
    "Fire up",   "Fire right", "Fire down", "Snap"};

static bool is_set(const single_control& b) {
  return b.key != 0 || b.button >= 0 || b.axis >= 0 || b.hat >= 0;
}

// An axis is compared by number alone, so pushing the same stick axis the other way counts as the
// same binding.
static bool same(const single_control& a, const single_control& b) {
  return a.key == b.key && a.button == b.button && a.axis == b.axis && a.hat == b.hat;
}

control_setterbase::control_setterbase(int device, int player)
    : control_handler(device), player(player) {
  controls.single_fire = 0;
}

// Only input of the chosen device makes a candidate.
bool control_setterbase::candidate(const SDL_Event& event, single_control* c) const {
  *c = single_control();
  switch (event.type) {
    case SDL_KEYDOWN:
      if (controls.device != DEVICE_KEYBOARD) return false;
      // A key without a symbol would read "???" and be saved.
      if (event.key.keysym.sym == SDLK_UNKNOWN) return false;
      c->key = event.key.keysym.sym;
      return true;
    case SDL_JOYBUTTONDOWN:
      if (event.jbutton.which != controls.device) return false;
      c->button = event.jbutton.button;
      return true;
    case SDL_JOYHATMOTION:  // any position, centred included
      if (event.jhat.which != controls.device) return false;
      c->hat = event.jhat.hat;
      return true;
    case SDL_JOYAXISMOTION:
      if (event.jaxis.which != controls.device) return false;
      // Strictly more than half deflection: 16384 / 32768 is exactly 0.5 and is ignored, 16385
      // counts. This keeps small stick movements from being bound.
      if (!(fabs(event.jaxis.value / 32768.0) > 0.5)) return false;
      c->axis = event.jaxis.axis;
      return true;
    default:
      return false;
  }
}

// Play reads an axis as a pair of opposite actions and a hat as a whole group of four,
// and a group is either all axes or none.
bool control_setterbase::fits(const single_control& c) const {
  int index = phase;
  for (int i = 0; i < index; i++)
    if (same(c, controls.bindings[i])) return false;
  // Place within the group of four: 0 to 3 move, 4 to 7 fire. Snap, at 8, also gives 0, hence the
  // separate tests for index <= 7 below.
  int g = index % 4;
  // An axis also fills the place two further on, so it can start only at the first or second place
  // of a group.
  if (c.axis >= 0 && !(g <= 1 && index <= 7)) return false;
  if (c.hat >= 0 && !(g == 0 && index <= 7)) return false;
  // With a key at 4, an axis is refused at 5; with an axis at 0, only another axis is accepted at
  // 1.
  for (int i = index - g; i < index; i++)
    if ((controls.bindings[i].axis >= 0) != (c.axis >= 0)) return false;
  return true;
}

void control_setterbase::input(SDL_Event& event) {
  // A negative phase would index before the first binding.
  if (dying || phase < 0) return;
  single_control c;
  if (!candidate(event, &c) || !fits(c)) return;
  // A reference, so the steps below move the phase itself.
  int& index = phase;
  controls.bindings[index] = c;
  set_feedback(index);
  if (c.axis >= 0) controls.bindings[index + 2] = c;
  if (c.hat >= 0)
    for (int i = 1; i <= 3; i++) controls.bindings[index + i] = c;
  // Passes over places filled along with an earlier one, refreshing their labels. An axis at 0
  // also fills 2, and capture stops at 1; an axis there fills 3, and the loop runs on to 4.
  for (;;) {
    index++;
    if (index == 5 && controls.single_fire) index = 8;  // one fire binding only
    set_feedback(index);
    if (index > 8) {
      finish();
      return;
    }
    if (!is_set(controls.bindings[index])) return;
  }
}

void control_setterbase::finish() {
  control_record& live = defaults[player];
  live.device = controls.device;
  live.single_fire = controls.single_fire;
  for (int i = 0; i < BIND_COUNT; i++) live.bindings[i] = controls.bindings[i];
  // Applied before saving, so the new controls work even if the file cannot be written.
  push_controls(player);
  if (!save_controls()) save_failed();
  done();
}

void control_setterbase::clearat(int) {}

void control_setterbase::save_failed() {}

void control_setterbase::done() {}

control_guisetter::control_guisetter(int device, int player)
    : control_setterbase(device, player) {}

void control_guisetter::tick() {}

void control_guisetter::push() {
  set_feedback(0);
  event_automaton::push();
}

void control_guisetter::set_feedback(unsigned int i) {
  // Input also calls this with 9, one past the last binding, when the capture ends.
  if (i > 8 || !labels[i]) return;
  const single_control& b = controls.bindings[i];
  if (is_set(b)) {
    labels[i]->label = std::string(action_names[i]) + ": " + b.readable();
    labels[i]->colour = 0xFFFFFFFF;
  } else {
    labels[i]->label = std::string(i == 0 ? "Press: " : "Now press: ") + action_names[i];
    labels[i]->colour = playerColor[player];
  }
}

void control_guisetter::clearat(int i) {
  if (i >= 0 && i < BIND_COUNT && labels[i]) labels[i]->label = "";
}

// The keys apply for this run only, and the player should know.
void control_guisetter::save_failed() {
  if (note) note->label = "Could not save these keys";
}

void control_guisetter::done() {
  if (back) back->hidden = false;
  die();
}

// The other methods test these pointers, so a late call finds no widget to touch.
void control_guisetter::detach() {
  for (ControlBase*& l : labels) l = nullptr;
  note = nullptr;
  back = nullptr;
  die();
}
