// The binding capture: fills one player's nine bindings from live input, one accepted
// event at a time, then makes them the player's live bindings and saves them.
#ifndef VELL_CAPTURE_H
#define VELL_CAPTURE_H

#include "automata/automaton.h"
#include "game/controls.h"
#include "ui/widget.h"

class MiscButton;

// What the menu calls each binding, by binding index.
extern const char* const action_names[BIND_COUNT];

class control_setterbase : public control_handler {
 public:
  int player;  // whose live record receives the result

  // Captures for device (-1 the keyboard, else a joystick index), starting blank.
  control_setterbase(int device, int player);
  // The binding being captured, above 8 once all are done; kept in the phase counter.
  int index() const { return phase; }
  void input(SDL_Event& event) override;
  virtual void set_feedback(unsigned int i) = 0;
  virtual void clearat(int i);
  // After the last binding, when the controls file could not be written; done follows.
  virtual void save_failed();
  virtual void done();

 private:
  bool candidate(const SDL_Event& event, single_control* c) const;
  bool fits(const single_control& c) const;
  void finish();
};

// The capture the binding screen shows: one label per binding, a line under them for a
// failed save and a Back button, all owned by the screen's container.
class control_guisetter : public control_setterbase {
 public:
  ControlBase* labels[BIND_COUNT] = {};  // null where there is none
  ControlBase* note = nullptr;           // says so when the save fails; may be null
  MiscButton* back = nullptr;            // shown when the capture is done

  control_guisetter(int device, int player);
  void tick() override;  // the index moves by input only
  void push() override;
  void set_feedback(unsigned int i) override;
  void clearat(int i) override;
  void save_failed() override;
  void done() override;
  // For a screen about to be deleted: forget its widgets and end the capture.
  void detach();
};

#endif
