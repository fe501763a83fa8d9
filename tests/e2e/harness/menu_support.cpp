/*
 * Works the control menu by key presses and clicks, and reads back the files in the game's
 * directory. Screenshots pace the steps: a click goes where the UI text was found, and the nine
 * keys follow only once the first prompt shows. A wait that times out records a test failure and
 * returns false, which stops the steps chained after it.
 */
#include "e2e/harness/menu_support.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace e2e {

static int32_t get32(const std::string& s, size_t at) {
  uint32_t v = 0;
  // Where char is signed, a byte of 0x80 or more would sign-extend into the higher bytes without
  // the unsigned char cast.
  for (int i = 0; i < 4; i++) v |= (uint32_t)(unsigned char)s[at + i] << (8 * i);
  return (int32_t)v;
}

// After the version, each player has a name length, the name, the device, four bytes passed over
// and nine 16-byte entries, of which the first four bytes are kept. With empty names that is 4 + 2
// * (4 + 8 + 144) = 316 bytes. On false, out may already be partly filled.
bool read_controls(const std::string& file, record out[2]) {
  size_t at = 4;
  if (file.size() < 4 || get32(file, 0) != 1) return false;
  for (int p = 0; p < 2; p++) {
    if (file.size() < at + 4) return false;
    at += 4 + (size_t)get32(file, at);  // the joystick's name
    if (file.size() < at + 8 + 9 * 16) return false;
    out[p].device = get32(file, at);
    at += 8;
    for (int b = 0; b < 9; b++, at += 16) out[p].keys[b] = get32(file, at);
  }
  return at == file.size();
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const kOne[9] = {"i", "k", "u", "j", "t", "g", "f", "v", "b"};
const char* const kTwo[9] = {"n", "m", "h", "y", "r", "e", "d", "c", "x"};

std::vector<std::string> menu_play::temporaries() const {
  std::vector<std::string> names;
  const std::string prefix = "controls.obj.";
  if (DIR* d = opendir(game.dir().c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0) names.push_back(e->d_name);
    closedir(d);
  }
  // readdir promises no order, so sorting makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// Looks a tenth of a second apart, which leaves the scenarios beside it some room.
bool menu_play::wait_ui(const std::string& s, bool shows, int* cx, int* cy) {
  if (wait_until([&] {
        if (ui.find(x.screenshot(), s, cx, cy) == shows) return true;
        usleep(100 * 1000);
        return false;
      }, kTimeout))
    return true;
  std::string png = game.dir() + "/menu-failure.png";
  x.screenshot().save_png(png);
  ADD_FAILURE() << "\"" << s << "\" " << (shows ? "never showed" : "never went") << "; see "
                << png;
  return false;
}

bool menu_play::click_ui(const std::string& s) {
  int cx = 0, cy = 0;
  // The click carries no position of its own, so the pointer has to be moved first.
  return wait_ui(s, true, &cx, &cy) && x.move_pointer(cx, cy) && x.click(1);
}

bool menu_play::page_hidden() {
  return wait_screen([](const text_grid& g) {
    return g.row(2) == std::string(40, ' ') && !g.has(20, 12, "mode: 1 / 2 / 3");
  });
}

void menu_play::type(const char* const* keys, int n) {
  // A failed ASSERT leaves only this function; the caller runs on.
  for (int i = 0; i < n; i++) ASSERT_TRUE(x.key(keys[i])) << keys[i];
}

bool menu_play::bind_keys(int player, const char* const keys[9]) {
  if (!x.key(player == 0 ? "F1" : "F2") || !capture_keyboard()) return false;
  for (int i = 0; i < 9; i++)
    if (!x.key(keys[i])) return false;
  return wait_ui("Back");
}

}  // namespace e2e
