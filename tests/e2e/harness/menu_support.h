// What the control-menu scenarios share: the game's UI text found on screenshots, the
// run from the title page through the nine prompts, and the records of controls.obj.
#ifndef VELL_E2E_MENU_SUPPORT_H
#define VELL_E2E_MENU_SUPPORT_H

#include <string>
#include <vector>

#include "e2e/harness/play_support.h"
#include "e2e/harness/ui_text.h"

namespace e2e {

// One player's record in controls.obj: the device and the nine bound keys.
struct record {
  int device = 0;
  int keys[9] = {};
};

// Both records of a controls file; false when it is not a whole file of version 1.
bool read_controls(const std::string& file, record out[2]);

std::string contents(const std::string& path);  // a file's bytes, "" when unreadable

// The new keys of player 1 and player 2, prompt by prompt: the first and third steer up,
// the second and fourth down.
extern const char* const kOne[9];
extern const char* const kTwo[9];

struct menu_play : play {
  ui_text_reader ui{VELL_DATA "/DroidSans.ttf", ui_font_size(x.height())};

  std::string controls() const { return contents(game.dir() + "/controls.obj"); }
  // The names in the working directory that begin "controls.obj.", sorted.
  std::vector<std::string> temporaries() const;

  // Polls screenshots until the UI text shows (shows false: until it is gone); on a
  // time-out saves the screen beside the game and fails the test.
  bool wait_ui(const std::string& s, bool shows = true, int* cx = nullptr, int* cy = nullptr);
  bool click_ui(const std::string& s);
  // On the device screen: "Keyboard", then the capture's first prompt.
  bool capture_keyboard() { return click_ui("Keyboard") && wait_ui("Press: Move left"); }
  // The menu hides the text screen: neither the title's name nor its mode line shows.
  bool page_hidden();
  void type(const char* const* keys, int n);
  // From the title page: the menu of player (0 or 1), the keyboard, the nine keys, until
  // Back shows.
  bool bind_keys(int player, const char* const keys[9]);
};

}  // namespace e2e

#endif
