// What the play scenarios share: a game on its own display, read through its text
// screen, with level files of the tests' own in the working directory.
#ifndef VELL_E2E_PLAY_SUPPORT_H
#define VELL_E2E_PLAY_SUPPORT_H

#include <gtest/gtest.h>

#include <sys/types.h>

#include <string>

#include "e2e/harness/harness.h"
#include "e2e/harness/screen_reader.h"

namespace e2e {

const char* const kCaption = "vellvellvellvellvellvellvellvell";
// For anything the game is to show soon: generous, as a loaded machine or a Debug build
// may draw a few frames a second. Every wait polls, so it costs nothing when all is well.
const double kTimeout = 30;

// A level of the tests' own: a 1280 x 800 arena with the given players, spawn area
// and extra root attributes (the p_ parameters).
std::string level_svg(const std::string& attributes, const std::string& rects);
// The rectangles of the plain arena of mode 1: both players and the spawn.
extern const char* const kPlainArena;
// The plain arena of mode 1 with a match of the given length.
std::string short_level(double seconds, const std::string& more_attributes = "");

const rgba kCyan = {0, 255, 255, 255};    // players
const rgba kYellow = {255, 255, 0, 255};  // bullets

struct blob {
  int count = 0;
  double x = 0, y = 0;  // centre of the matching pixels
};

// Pixels of one colour in a part of the screen, away from the spawn area in the middle
// when skip_spawn is set.
blob find(const image& shot, rgba colour, int x0, int x1, bool skip_spawn = false);

// The match clock (row 22 from column 19) in seconds, or -1 when none shows.
int match_clock(const text_grid& g);

// The resident set of a process in kB, from /proc; -1 if it cannot be read.
long resident_kb(pid_t pid);
// The CPU time a process's main thread has used so far, user and system, in seconds;
// -1 if it cannot be read. Unlike its frame rate, a busy machine hardly changes it.
double main_thread_cpu_s(pid_t pid);

struct play;
blob left_player(play& p);  // player 1's box
// How far the left box moves while key is held over a whole second of play on the match
// clock (up is positive): a box that steers meets the wall, one that does not stays
// within a few pixels that bullets may push it, however fast the machine.
double rise_while_held(play& p, const char* key);

struct play {
  Xvfb x;
  Game game;
  text_grid grid;

  play() : game(x) {}
  void start();                       // starts the game and waits for its window
  const text_grid& read();            // a fresh screenshot, decoded
  // Polls the text screen until done holds; false (with the last screen printed) after
  // the time-out.
  bool wait_screen(const std::function<bool(const text_grid&)>& done, double timeout = kTimeout);
  bool wait_text(int row, int col, const std::string& text, double timeout = kTimeout);
  // Polls until the match clock has changed n times: at least n - 1 whole seconds of play
  // have been drawn since the call, however slowly the machine draws them.
  bool wait_clock_changes(int n, double timeout = kTimeout);
  bool wait_title();                  // the title page with its mode line
  bool start_match();                 // from the title, with the space bar
  std::string dump() const;           // the last grid read, for failure messages
};

}  // namespace e2e

#endif
