// What the play scenarios share: a game on its own display, read through its text
// screen, with level files of the tests' own in the working directory.
#ifndef VELL_E2E_PLAY_SUPPORT_H
#define VELL_E2E_PLAY_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/harness.h"
#include "e2e/harness/screen_reader.h"

namespace e2e {

const char* const kCaption = "vellvellvellvellvellvellvellvell";
const double kTimeout = 15;

// A level of the tests' own: a 1280 x 800 arena with the given players, spawn area
// and extra root attributes (the p_ parameters).
std::string level_svg(const std::string& attributes, const std::string& rects);
// The plain arena of mode 1 with a match of the given length.
std::string short_level(double seconds, const std::string& more_attributes = "");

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
  bool wait_title();                  // the title page with its mode line
  bool start_match();                 // from the title, with the space bar
  std::string dump() const;           // the last grid read, for failure messages
};

}  // namespace e2e

#endif
