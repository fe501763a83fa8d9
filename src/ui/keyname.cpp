#include "ui/keyname.h"

#include <string>

#include "game/controls.h"

namespace {
struct key_name {
  int key;
  const char* text;
};

// Option and Command are what the alt and meta keys say on the keyboards the game
// was made for.
const key_name key_names[] = {
    {8, "[Delete]"},          {9, "[Tab]"},          {13, "[Return]"},
    {27, "[ESC]"},            {32, "[Space]"},       {256, "[Keypad 0]"},
    {257, "[Keypad 1]"},      {258, "[Keypad 2]"},   {259, "[Keypad 3]"},
    {260, "[Keypad 4]"},      {261, "[Keypad 5]"},   {262, "[Keypad 6]"},
    {263, "[Keypad 7]"},      {264, "[Keypad 8]"},   {265, "[Keypad 9]"},
    {271, "[Enter]"},         {273, "[Up arrow]"},   {274, "[Down arrow]"},
    {275, "[Right arrow]"},   {276, "[Left arrow]"}, {282, "[F1]"},
    {283, "[F2]"},            {284, "[F3]"},         {285, "[F4]"},
    {286, "[F5]"},            {287, "[F6]"},         {288, "[F7]"},
    {289, "[F8]"},            {290, "[F9]"},         {291, "[F10]"},
    {292, "[F11]"},           {293, "[F12]"},        {294, "[F13]"},
    {295, "[F14]"},           {296, "[F15]"},        {301, "[Caps lock]"},
    {303, "[Right shift]"},   {304, "[Left shift]"}, {305, "[Right control]"},
    {306, "[Control]"},       {307, "[Right option]"}, {308, "[Option]"},
    {309, "[Right command]"}, {310, "[Command]"},    {311, "[Windows (?!)]"},
    {312, "[Right Windows (?!)]"},
};
}  // namespace

const char* readableKey(SDLKey key) {
  static char printable[2];
  if (key >= 33 && key <= 126) {
    printable[0] = (char)key;
    printable[1] = 0;
    return printable;
  }
  for (const key_name& k : key_names)
    if (k.key == (int)key) return k.text;
  return "[Unknown key]";
}

std::string single_control::readable() const {
  if (button >= 0) return "Button " + std::to_string(button);
  if (axis >= 0) return "Axis " + std::to_string(axis);
  if (hat >= 0) return "Hat " + std::to_string(hat);
  // A key read from the controls file can be any number, and only SDL's own key codes
  // are SDLKey values.
  if (key != 0) return key > 0 && key < SDLK_LAST ? readableKey((SDLKey)key) : "[Unknown key]";
  return "???";
}
