/*
 * Checks the text shown to a player for SDL key codes and for whole bindings. readableKey is
 * compared with a table over codes 0 to 399, and single_control::readable with combinations of its
 * four fields, including key values out of range.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/controls.h"
#include "ui/keyname.h"

namespace {

TEST(KeyNames, EveryCodeUpTo400) {
  // Codes that are neither here nor printable must read as unknown, so a key newly named in
  // readableKey needs an entry here too.
  const std::map<int, std::string> named = {
      {8, "[Delete]"},          {9, "[Tab]"},           {13, "[Return]"},
      {27, "[ESC]"},            {32, "[Space]"},        {256, "[Keypad 0]"},
      {257, "[Keypad 1]"},      {258, "[Keypad 2]"},    {259, "[Keypad 3]"},
      {260, "[Keypad 4]"},      {261, "[Keypad 5]"},    {262, "[Keypad 6]"},
      {263, "[Keypad 7]"},      {264, "[Keypad 8]"},    {265, "[Keypad 9]"},
      {271, "[Enter]"},         {273, "[Up arrow]"},    {274, "[Down arrow]"},
      {275, "[Right arrow]"},   {276, "[Left arrow]"},  {282, "[F1]"},
      {283, "[F2]"},            {284, "[F3]"},          {285, "[F4]"},
      {286, "[F5]"},            {287, "[F6]"},          {288, "[F7]"},
      {289, "[F8]"},            {290, "[F9]"},          {291, "[F10]"},
      {292, "[F11]"},           {293, "[F12]"},         {294, "[F13]"},
      {295, "[F14]"},           {296, "[F15]"},         {301, "[Caps lock]"},
      {303, "[Right shift]"},   {304, "[Left shift]"},  {305, "[Right control]"},
      {306, "[Control]"},       {307, "[Right option]"}, {308, "[Option]"},
      {309, "[Right command]"}, {310, "[Command]"},     {311, "[Windows (?!)]"},
      {312, "[Right Windows (?!)]"},
  };
  for (int code = 0; code < 400; code++) {
    // Codes 33 to 126 stand for their own character, so 97 gives "a". Space, at 32, falls just
    // below and takes its name from the table.
    std::string expect = code >= 33 && code <= 126 ? std::string(1, (char)code)
                         : named.count(code)      ? named.at(code)
                                                  : "[Unknown key]";
    EXPECT_EQ(readableKey((SDLKey)code), expect) << code;
  }
}

TEST(KeyNames, PrintableKeysShareOneBuffer) {
  // The second call overwrites the text behind the first pointer, so a caller that needs two names
  // must copy the first before asking again.
  const char* a = readableKey(SDLK_a);
  readableKey(SDLK_z);
  EXPECT_STREQ(a, "z");
}

TEST(KeyNames, BindingTextTakesTheFirstFieldSet) {
  const struct {
    single_control b;
    const char* text;
  } cases[] = {
      {{97, 3, 1, 2}, "Button 3"},
      {{97, -1, 0, 2}, "Axis 0"},
      {{97, -1, -1, 2}, "Hat 2"},
      {{97, -1, -1, -1}, "a"},
      {{SDLK_LSHIFT, -1, -1, -1}, "[Left shift]"},
      {{0, -1, -1, -1}, "???"},
      {{0, 12, -1, -1}, "Button 12"},
      // Keys no keyboard sends, as a controls file may hold them.
      {{-1, -1, -1, -1}, "[Unknown key]"},
      {{SDLK_LAST, -1, -1, -1}, "[Unknown key]"},
      {{INT32_MAX, -1, -1, -1}, "[Unknown key]"},
      {{INT32_MIN, -1, -1, -1}, "[Unknown key]"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.b.readable(), c.text);
}

}  // namespace
