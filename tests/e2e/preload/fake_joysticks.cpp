// Preloaded (LD_PRELOAD) into the game: SDL 1.2's joystick calls that the shell makes at
// start-up answer for fake devices instead of the machine's own, so that a scenario can
// choose the names the control menu lists. VELL_FAKE_JOYSTICKS holds the names, one per
// line (bytes as they are, any encoding); unset or empty, there are none. Names that
// hold line feeds, or are too long for the environment, come from the file named by
// VELL_FAKE_JOYSTICK_FILE instead, each ended by a NUL byte. A fake device sends no
// events.
#include <SDL.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The names in all between separators; none when all is empty.
static std::vector<std::string> split(const std::string& all, char separator) {
  std::vector<std::string> out;
  if (all.empty()) return out;
  for (size_t at = 0;;) {
    size_t end = all.find(separator, at);
    out.push_back(all.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

static const std::vector<std::string>& fake_names() {
  static const std::vector<std::string> names = [] {
    if (const char* path = getenv("VELL_FAKE_JOYSTICK_FILE")) {
      std::ifstream in(path, std::ios::binary);
      std::string all(std::istreambuf_iterator<char>(in), {});
      if (!all.empty() && all.back() == '\0') all.pop_back();  // the last name's end
      return split(all, '\0');
    }
    const char* all = getenv("VELL_FAKE_JOYSTICKS");
    return split(all ? all : "", '\n');
  }();
  return names;
}

static bool fake_index(int index) {
  return index >= 0 && index < (int)fake_names().size();
}

// The game keeps no handle and closes no device: any distinct non-null pointer will do,
// and SDL's own list of open devices never holds one.
static char fake_handles[64];

extern "C" int SDL_NumJoysticks(void) {
  return (int)fake_names().size();
}

extern "C" const char* SDL_JoystickName(int index) {
  return fake_index(index) ? fake_names()[index].c_str() : nullptr;
}

extern "C" SDL_Joystick* SDL_JoystickOpen(int index) {
  if (!fake_index(index) || index >= (int)sizeof fake_handles) return nullptr;
  return (SDL_Joystick*)&fake_handles[index];
}

extern "C" int SDL_JoystickEventState(int state) {
  static int current = SDL_IGNORE;
  if (state == SDL_ENABLE || state == SDL_IGNORE) current = state;
  return current;
}
