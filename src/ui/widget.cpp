#include "ui/widget.h"

bool clickConnected = false;
KeyboardControl* KeyboardControl::focus = nullptr;
