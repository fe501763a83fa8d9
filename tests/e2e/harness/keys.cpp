// Keys and mouse buttons reach the game as real X input events, through XTEST as
// xdotool sends them.
#include "e2e/harness/harness.h"
#include "e2e/harness/process.h"

namespace e2e {

bool Xvfb::xdotool(const std::vector<std::string>& args) {
  spawn_options options;
  options.env = inherited_env({"DISPLAY"});
  options.env.push_back("DISPLAY=" + display_);
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = spawn(argv, options);
  int status = reap(pid, 10);
  if (status == kTimedOut) kill_and_reap(pid);
  return status == 0;
}

bool Xvfb::key(const std::string& keysym) {
  return xdotool({"key", keysym});
}

bool Xvfb::key_down(const std::string& keysym) {
  return xdotool({"keydown", keysym});
}

bool Xvfb::key_up(const std::string& keysym) {
  return xdotool({"keyup", keysym});
}

bool Xvfb::click(int button) {
  return xdotool({"click", std::to_string(button)});
}

bool Xvfb::move_pointer(int x, int y) {
  return xdotool({"mousemove", std::to_string(x), std::to_string(y)});
}

}  // namespace e2e
