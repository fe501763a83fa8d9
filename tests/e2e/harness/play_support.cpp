/*
 * Runs a game on its own display and judges it from outside, by its screenshots and by /proc. The
 * waits go through wait_screen, which calls read for a fresh grid on each poll and keeps it in the
 * play object, so that dump can print the last screen after a time-out. The clock on that screen
 * measures play time, which ties the movement checks to the game's pace instead of the machine's.
 */
#include "e2e/harness/play_support.h"

#include <ctype.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace e2e {

// Both strings go in verbatim, so the caller supplies well-formed attributes and elements.
std::string level_svg(const std::string& attributes, const std::string& rects) {
  return "<?xml version=\"1.0\"?>\n<svg width=\"1280\" height=\"800\" " + attributes +
         ">\n<g>\n" + rects + "</g>\n</svg>\n";
}

const char* const kPlainArena =
    "<rect kind=\"player\" player=\"0\" x=\"100\" y=\"340\" width=\"30\" height=\"120\"/>\n"
    "<rect kind=\"player\" player=\"1\" x=\"1150\" y=\"340\" width=\"30\" height=\"120\"/>\n"
    "<rect kind=\"spawn\" x=\"630\" y=\"390\" width=\"20\" height=\"20\"/>\n";

std::string short_level(double seconds, const std::string& more) {
  std::ostringstream a;
  a << "p_match_length=\"" << seconds << "\" " << more;
  return level_svg(a.str(), kPlainArena);
}

// Colours must match exactly, alpha included, and x1 is exclusive. On a 1280 x 800 shot skip_spawn
// leaves out x 581 to 699 and y 341 to 459. Without a match, count and centre stay 0.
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

long resident_kb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.compare(0, 6, "VmRSS:") == 0) return atol(line.c_str() + 6);
  return -1;
}

double main_thread_cpu_s(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat";
  std::ifstream in(path);
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t paren = stat.rfind(')');  // the command name may hold spaces and parentheses
  if (paren == std::string::npos) return -1;
  std::istringstream fields(stat.substr(paren + 1));
  std::string skip;
  // The text after the parenthesis starts at field 3, so skipping eleven fields leads to utime and
  // stime, fields 14 and 15, both in clock ticks.
  for (int i = 0; i < 11; i++) fields >> skip;  // state .. cmajflt
  unsigned long long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return -1;
  return (double)(utime + stime) / sysconf(_SC_CLK_TCK);
}

// The minutes must start right at column 19 and two digits must follow the colon: "12:34" gives 12
// * 60 + 34 = 754. What comes after the seconds is ignored.
int match_clock(const text_grid& g) {
  std::string s = g.row(22, 19, 21);
  size_t colon = s.find(':');
  if (colon == 0 || colon == std::string::npos || colon + 3 > s.size()) return -1;
  int minutes = 0;
  for (size_t i = 0; i < colon; i++) {
    if (!isdigit((unsigned char)s[i])) return -1;
    minutes = minutes * 10 + (s[i] - '0');
  }
  if (!isdigit((unsigned char)s[colon + 1]) || !isdigit((unsigned char)s[colon + 2])) return -1;
  return minutes * 60 + (s[colon + 1] - '0') * 10 + (s[colon + 2] - '0');
}

blob left_player(play& p) {
  image shot = p.x.screenshot();
  // Both players are drawn in this colour, so only the left half is searched.
  return find(shot, kCyan, 0, shot.width / 2);
}

double rise_while_held(play& p, const char* key) {
  double before = left_player(p).y;
  p.x.key_down(key);
  p.wait_clock_changes(2);
  // Measured before the key is released, while the box is still being steered. Screen y grows
  // downwards, so a box going from 400 to 100 yields 300.
  double after = left_player(p).y;
  p.x.key_up(key);
  return before - after;
}

void play::start() {
  game.start();
  ASSERT_NE(0u, x.wait_for_window(kCaption, kTimeout)) << game.err();
}

// The reference is to the member grid, which the next read overwrites.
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

bool play::wait_clock_changes(int n, double timeout) {
  // A reading of -1 is never counted, and the first valid one after it only sets last if none came
  // before. Readings of -1, 5, 5, 4, -1, 3 make two changes; a jump over several seconds counts
  // once.
  int last = match_clock(read()), changes = 0;
  return wait_screen([&](const text_grid& g) {
    int now = match_clock(g);
    if (now >= 0 && last >= 0 && now != last) changes++;
    if (now >= 0) last = now;
    return changes >= n;
  }, timeout);
}

bool play::wait_title() {
  return wait_text(20, 12, "mode: 1 / 2 / 3");
}

bool play::start_match() {
  if (!wait_title()) return false;
  x.key("space");
  return wait_screen([](const text_grid& g) {
    return g.has(22, 19, "0:") || g.has(22, 20, ":") || g.has(22, 21, ":");  // up to 99 min
  });
}

}  // namespace e2e
