// The private X server: started on a display number it picks itself (-displayfd), so
// parallel tests never race for a number.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <stdexcept>

#include "e2e/harness/harness.h"
#include "e2e/harness/process.h"

namespace e2e {

// Windows come and go under the harness's feet (the game may exit between a tree walk
// and a query); a failed request shows up as a failed call, never as an abort.
static int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

// Reads the display number Xvfb writes once it listens; "" when it exits or stalls.
static std::string read_display_number(int fd, double timeout_s) {
  std::string number;
  int left_ms = (int)(timeout_s * 1000);
  while (left_ms > 0) {
    pollfd p = {fd, POLLIN, 0};
    int r = poll(&p, 1, 50);
    left_ms -= 50;
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    char buf[32];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // Xvfb closed the pipe or died without a number
    number.append(buf, n);
    if (number.find('\n') != std::string::npos) return number.substr(0, number.find('\n'));
  }
  return "";
}

Xvfb::Xvfb(int width, int height, int depth) : width_(width), height_(height) {
  XSetErrorHandler(ignore_x_error);
  std::string log = temp_root() + "/vell-xvfb-XXXXXX";
  int log_fd = mkstemp(&log[0]);
  if (log_fd < 0) throw std::runtime_error("Xvfb: cannot create its log file");
  close(log_fd);
  log_path_ = log;

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    stop();
    throw std::runtime_error("Xvfb: pipe failed");
  }
  spawn_options options;
  options.env = inherited_env({});
  options.err_path = log_path_;
  options.pass_fd = fds[1];
  std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  try {
    pid_ = spawn({"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-noreset", "-nolisten", "tcp"},
                 options);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    stop();
    throw;
  }
  close(fds[1]);
  // Generous: on a machine busy with other servers and games a start can take seconds.
  std::string number = read_display_number(fds[0], 120);
  close(fds[0]);
  if (!number.empty()) {
    display_ = ":" + number;
    // The number arrives once Xvfb listens; the first connection can still be refused
    // on a loaded machine, so try again for a while.
    wait_until([&] { return (x_ = XOpenDisplay(display_.c_str())) != nullptr; }, 60);
  }
  if (!x_) {
    std::string why = "Xvfb did not start on " + (display_.empty() ? "any display" : display_) +
                      ": " + read_file(log_path_);
    stop();
    throw std::runtime_error(why);
  }
  // What the server really gave, in case it adjusted the size asked for.
  width_ = DisplayWidth(x_, DefaultScreen(x_));
  height_ = DisplayHeight(x_, DefaultScreen(x_));
}

Xvfb::~Xvfb() {
  stop();
}

void Xvfb::stop() {
  if (x_) XCloseDisplay(x_);
  x_ = nullptr;
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (reap(pid_, 5) == kTimedOut) kill_and_reap(pid_);
  }
  pid_ = -1;
  if (!log_path_.empty()) unlink(log_path_.c_str());
  log_path_.clear();
}

}  // namespace e2e
