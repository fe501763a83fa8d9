#include "e2e/harness/play_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <sstream>

namespace e2e {

std::string level_svg(const std::string& attributes, const std::string& rects) {
  return "<?xml version=\"1.0\"?>\n<svg width=\"1280\" height=\"800\" " + attributes +
         ">\n<g>\n" + rects + "</g>\n</svg>\n";
}

std::string short_level(double seconds, const std::string& more) {
  std::ostringstream a;
  a << "p_match_length=\"" << seconds << "\" " << more;
  return level_svg(a.str(),
                   "<rect kind=\"player\" player=\"0\" x=\"100\" y=\"340\" width=\"30\" height=\"120\"/>\n"
                   "<rect kind=\"player\" player=\"1\" x=\"1150\" y=\"340\" width=\"30\" height=\"120\"/>\n"
                   "<rect kind=\"spawn\" x=\"630\" y=\"390\" width=\"20\" height=\"20\"/>\n");
}

blob find(const image& shot, rgba colour, int x0, int x1, bool skip_spawn) {
  blob b;
  for (int y = 0; y < shot.height; y++)
    for (int x = x0; x < x1; x++) {
      if (skip_spawn && abs(x - shot.width / 2) < 60 && abs(y - shot.height / 2) < 60) continue;
      if (shot.at(x, y) == colour) {
        b.count++;
        b.x += x;
        b.y += y;
      }
    }
  if (b.count) {
    b.x /= b.count;
    b.y /= b.count;
  }
  return b;
}

blob left_player(play& p) {
  image shot = p.x.screenshot();
  return find(shot, kCyan, 0, shot.width / 2);
}

double rise_while_held(play& p, const char* key) {
  double before = left_player(p).y;
  p.x.key_down(key);
  usleep(600 * 1000);
  p.x.key_up(key);
  usleep(100 * 1000);
  return before - left_player(p).y;
}

void play::start() {
  game.start();
  ASSERT_NE(0u, x.wait_for_window(kCaption, kTimeout)) << game.err();
}

const text_grid& play::read() {
  grid = read_text_screen(x.screenshot(), VELL_DATA "/english.png");
  return grid;
}

std::string play::dump() const {
  std::string s;
  for (int y = 0; y < 24; y++) s += "|" + grid.row(y) + "|\n";
  return s;
}

bool play::wait_screen(const std::function<bool(const text_grid&)>& done, double timeout) {
  if (wait_until([&] { return done(read()); }, timeout)) return true;
  ADD_FAILURE() << "the screen never showed what was expected; last screen:\n" << dump();
  return false;
}

bool play::wait_text(int row, int col, const std::string& text, double timeout) {
  return wait_screen([&](const text_grid& g) { return g.has(row, col, text); }, timeout);
}

bool play::wait_title() {
  return wait_text(20, 12, "mode: 1 / 2 / 3");
}

bool play::start_match() {
  if (!wait_title()) return false;
  x.key("space");
  return wait_screen([](const text_grid& g) { return g.has(22, 19, "0:") || g.has(22, 20, ":"); });
}

}  // namespace e2e
