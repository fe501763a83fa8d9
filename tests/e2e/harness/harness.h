// Headless end-to-end harness: a private Xvfb, the built game run inside it from a
// fresh working directory, and the X11 and xdotool calls a test needs to watch and
// drive it. Every failure to set something up throws std::runtime_error, which the
// test framework reports as a failed test.
#ifndef VELL_E2E_HARNESS_H
#define VELL_E2E_HARNESS_H

#include <stdint.h>
#include <sys/types.h>

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace e2e {

// What wait_exit and friends return for a process still running at the time-out;
// a process ended by a signal gives minus the signal number instead.
const int kTimedOut = -1000;

// "exit status 3", "killed by signal 9" or "still running": for failure messages.
std::string describe_status(int status);

// Polls done every 10 ms until it returns true (true) or timeout_s passes (false). The
// last call begins after the time-out, however long the calls before it took.
bool wait_until(const std::function<bool()>& done, double timeout_s);

// True when some line of text starts with prefix.
bool has_line_starting(const std::string& text, const std::string& prefix);

struct rgba {
  uint8_t r, g, b, a;
  bool operator==(const rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// A screenshot: row-major RGBA, top row first, alpha always 255.
struct image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;

  rgba at(int x, int y) const;                // the pixel at column x, row y
  size_t count(rgba colour) const;            // how many pixels have exactly this colour
  bool save_png(const std::string& path) const;  // writes a PNG; false on failure
};

// Where a window is on the screen and how it is mapped.
struct window_info {
  int x = 0, y = 0, width = 0, height = 0;  // outer position in root coordinates, size
  bool viewable = false;                    // mapped, and all its ancestors too
  bool override_redirect = false;           // placed by the client, not a window manager
};

// A private X server with its own connection; ended by the destructor.
class Xvfb {
 public:
  // Starts Xvfb on a free display at width x height x depth and waits until it accepts
  // connections.
  explicit Xvfb(int width = 1280, int height = 800, int depth = 24);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& display() const { return display_; }  // ":N", for DISPLAY
  int width() const { return width_; }                      // screen width in pixels
  int height() const { return height_; }                    // screen height in pixels
  Display* connection() const { return x_; }                // the harness's own Xlib connection

  // Windows (x11.cpp).
  Window find_window(const std::string& caption);  // a window whose WM_NAME or _NET_WM_NAME is caption, or 0
  Window wait_for_window(const std::string& caption, double timeout_s);  // find_window, polled until the time-out
  std::string window_name(Window w);               // its WM_NAME, else its _NET_WM_NAME, else ""
  window_info info(Window w);                       // geometry and map state; all zero if w is gone
  Window topmost_window();                          // the highest viewable child of the root: what one sees, or 0
  bool request_close(Window w);                     // WM_DELETE_WINDOW as a WM_PROTOCOLS ClientMessage; false if w does not take it
  image screenshot();                               // the whole root window

  // Keys through xdotool (keys.cpp); keysym names such as "Escape", "F7", "a".
  bool key(const std::string& keysym);       // press and release; false if xdotool failed
  bool key_down(const std::string& keysym);  // press only
  bool key_up(const std::string& keysym);    // release only
  bool click(int button);                    // press and release a mouse button where the pointer is
  bool move_pointer(int x, int y);           // the pointer to (x, y) on the screen

 private:
  bool xdotool(const std::vector<std::string>& args);
  void stop();  // closes the connection, ends the server, removes its log

  int width_, height_;
  std::string display_;
  pid_t pid_ = -1;
  Display* x_ = nullptr;
  std::string log_path_;
};

// One run of the built game in a fresh temporary working directory. The directory is
// removed by the destructor, or kept (and its path printed) when the test has failed.
class Game {
 public:
  // DISPLAY is the given server's; SDL_AUDIODRIVER=disk writes to <dir>/audio.raw with
  // SDL_DISKAUDIODELAY=5. Every other SDL_ variable of the harness is dropped.
  explicit Game(const Xvfb& xvfb);
  Game();  // no DISPLAY at all, for runs that must not reach an X server
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  const std::string& dir() const { return dir_; }   // the working directory
  void set_env(const std::string& name, const std::string& value);  // before start
  void unset_env(const std::string& name);                          // before start
  void write_file(const std::string& name, const std::string& contents);  // into dir(), before start

  // Run from <dir>/bin/, a copy of the game beside a copy of the built resource folder
  // without the named file, or with the given file added or replaced; before start.
  void remove_data(const std::string& name);
  void put_data(const std::string& name, const std::string& contents);

  void start();                         // starts the game; throws if already started
  pid_t pid() const { return pid_; }    // the game's pid, -1 before start
  bool running();                       // started and not yet exited
  int wait_exit(double timeout_s);      // exit status, -signal, or kTimedOut
  void kill();                          // ends the game with SIGKILL, if it still runs

  std::string out() const;              // everything the game wrote on standard output
  std::string err() const;              // everything the game wrote on standard error
  std::string audio_path() const;       // the file SDL's disk audio driver writes
  std::vector<int16_t> audio() const;   // that file as native int16 samples, so far

 private:
  std::string dir_;
  std::string display_;
  std::map<std::string, std::optional<std::string>> env_;  // unset when nullopt
  std::set<std::string> removed_data_;
  std::map<std::string, std::string> put_data_;
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace e2e

#endif
