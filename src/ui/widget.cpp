#include "ui/widget.h"

#include <math.h>
#include <locale>
#include <sstream>

#include "texture/slice.h"
#include "shell/resource.h"

bool clickConnected = false;
KeyboardControl* KeyboardControl::focus = nullptr;
texture_slice* iChecked = nullptr;
texture_slice* iUnchecked = nullptr;

bool ui_has_focus() {
  return KeyboardControl::focus != nullptr;
}

void ui_focus_key(unsigned short unicode, SDLKey sym) {
  if (KeyboardControl::focus) KeyboardControl::focus->key(unicode, sym);
}

// Both icons are made together the first time a check box shows one. A fresh texture
// name of 0 (not the smooth marker) keeps their pixels sharp when magnified.
static texture_slice* load_icon(const char* name) {
  char path[resource_path_bytes];
  internalPath(path, name, 0, 0);
  texture_slice* icon = new texture_slice;
  icon->load(path);
  return icon;
}

static void load_check_icons() {
  if (iChecked) return;
  iChecked = load_icon("checked.png");
  iUnchecked = load_icon("unchecked.png");
}

ControlBase::ControlBase(std::string label, bool boxed) : label(label), boxed(boxed) {}

ControlBase::~ControlBase() {
  if (image && !imageSet) delete image;
}

void ControlBase::click() {}

void ControlBase::wheel(int) {}

void ControlBase::disconnect(cpSpace* space) {
  if (!shape) return;
  cp53SpaceRemoveStaticShape(space, shape);
  cp53ShapeFree(shape);
  shape = nullptr;
}

KeyboardControl::KeyboardControl(std::string label, bool takeFocusNow, bool boxed)
    : ControlBase(label, boxed) {
  if (!takeFocusNow) return;
  if (focus) focus->loseFocus();
  focus = this;
}

// A widget going away simply drops the focus: it is past reacting to losing it.
KeyboardControl::~KeyboardControl() {
  if (focus == this) focus = nullptr;
}

void KeyboardControl::click() {
  takeFocus();
}

void KeyboardControl::loseFocus() {
  focus = nullptr;
}

void KeyboardControl::takeFocus() {
  if (focus) focus->loseFocus();  // also when this widget holds it: a field parses its text
  focus = this;
}

void KeyboardControl::key(unsigned short, SDLKey sym) {
  if (sym == SDLK_ESCAPE) loseFocus();
}

TextControl::TextControl(std::string label, bool takeFocus, ControlBase* next)
    : KeyboardControl(label, takeFocus, true), next(next) {}

void TextControl::key(unsigned short unicode, SDLKey sym) {
  switch (sym) {
    case SDLK_ESCAPE:
      focus = nullptr;  // leaves without loseFocus, so a numeric field keeps its value
      break;
    case SDLK_BACKSPACE:
      if (!label.empty()) label.erase(label.size() - 1);
      break;
    case SDLK_RETURN:
      if (next) {
        next->click();
        clickConnected = true;
      } else {
        loseFocus();
      }
      break;
    default:
      if (unicode >= 32 && unicode <= 126) label += (char)unicode;
      break;
  }
}

WheelControl::WheelControl(double value, double min, double max, double step)
    : TextControl("", false, nullptr), value(value), min(min), max(max), step(step) {
  WheelControl::changedIs();
}

// min first, then max, so with min above max every clamp ends at max.
void WheelControl::clamp() {
  if (min > value) value = min;
  if (value > max) value = max;
}

void WheelControl::wheel(int notches) {
  if (notches == 0) return;  // the middle button
  value += notches > 0 ? step : -step;
  clamp();
  changedIs();
}

void WheelControl::loseFocus() {
  focus = nullptr;
  // The whole label must be one number: trailing text, spaces included, rejects it.
  std::istringstream in(label);
  in.imbue(std::locale::classic());
  double parsed;
  in >> parsed;
  if (!in.fail() && in.eof()) {
    value = parsed;
    clamp();
  }
  changedIs();
}

void WheelControl::key(unsigned short unicode, SDLKey sym) {
  if (sym == SDLK_UP)
    wheel(1);
  else if (sym == SDLK_DOWN)
    wheel(-1);
  else
    TextControl::key(unicode, sym);
}

void WheelControl::changedIs() {
  label = doubleToString(value);
}

std::string doubleToString(double v) {
  if (fabs(v) < 0.001) v = 0.0;  // also turns -0 into 0; NaN passes
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out.precision(3);
  out << v;
  return out.str();
}

void CheckGroup::check(CheckControl* c) {
  if (current) current->uncheck();
  current = c;
}

CheckControl::CheckControl(std::string label, bool imageMode, CheckGroup* group)
    : ControlBase(label, true), imageMode(imageMode), group(group) {
  CheckControl::justUpdatedCheck();
}

CheckControl::~CheckControl() {
  if (!group) return;
  if (checked) {
    if (group->current) group->current->uncheck();
    group->current = nullptr;
  } else if (group->current == this) {
    group->current = nullptr;  // check() makes a member current without turning it on
  }
}

void CheckControl::click() {
  checked = !checked;
  justUpdatedCheck();
  if (group) {
    if (group->current) group->current->uncheck();
    group->current = checked ? this : nullptr;
  }
}

void CheckControl::justUpdatedCheck() {
  if (!imageMode) {
    lit = checked;
    return;
  }
  load_check_icons();
  image = checked ? iChecked : iUnchecked;
  imageSet = true;
}

void CheckControl::uncheck() {
  checked = false;
  justUpdatedCheck();
}
