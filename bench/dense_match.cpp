// The game itself in a dense match, as a new player would meet it: the built-in level 0
// with squares of 16 pixels and immortal bullets due every 0.02 s to 0.01 s (so on every
// frame of play), sound on
// through SDL's disk driver, in a 1280 x 800 window on the end-to-end harness's own Xvfb.
// The preloaded probe logs every swap with the size of the frame's first indexed draw,
// the world's pile: six indices for each shape, the two players and every bullet. A due
// shot is skipped where its square would land in a pile on the spawn, so the live count
// is read from that log. fps is measured while the count goes through 200, 500 and 1000
// (100 either side), and over 200 frames at the cap once it has held there for 100, each
// set against the loop's cap (a frame after more than 12 ms: 1000 / 13 fps). Where perf
// can sample, it records the main thread while the count goes through 1000 and share_*
// are the parts of its samples in Chipmunk, Mesa (llvmpipe and its JIT code), the game's
// own code, the kernel and the C libraries.
//
// The worst level: a table of levels drawn to be heavy, each played in the game as above
// for 20 s of its match (or 120 s, where the arena fills slowly) and then measured over
// 10 s more, both players steering up and down by their keys all the while, from the
// match's first second on; the lowest fps against the cap, and the most main-thread CPU
// time a frame, are the rows. A refused level plays the built-in arena instead, which its
// match clock tells, and counts as refused. For a level without separators the report
// also gives the most squares live at once, from the same log of swaps. The rail jams,
// whose squares pack tighter for minutes, play 10 s and are then measured over 15
// windows of 10 s, the worst counting, and their match is played again in-process for
// the most pairs in contact that any physics step solved, before a jam was broken. So are
// the heaviest levels of the kinds the physics measures within its bounds, and the levels
// with as many moving boxes as the rules take, herded by the players; each of those is
// set against the first arena as it ships, with the same shots and played as long in the
// same run (its floor), by its CPU time a frame and fps over the floor's and the CPU time
// it adds. A floor plays whenever a level set against it does.
// VELL_BENCH_LEVELS plays only some of them: pieces of their names, by commas
// ("stairs,crawl-1500/i").
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "automata/automaton.h"
#include "e2e/harness/play_support.h"
#include "game/level.h"
#include "game/match.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/resource.h"
#include "shell/shell.h"

namespace {

const double kCapFps = 1000.0 / 13;
const int kProfiled = 1000;  // the live count perf samples about

// The side of the smallest spawn square the game accepts, on a drawing 800 high.
const double kSmallestSpawnPx = 800 * level_min_spawn;

// One measurement: fps while the live count goes from `from` to `to`, or at the cap
// over `to` frames once it has held there for `from`.
struct window {
  int bullets;
  long from, to;
  double fps = 0;
  size_t first = 0;  // the frame the window opened on, once it has
};

// One logged frame: when it reached the screen, and the bullets it drew.
struct frame {
  double t;
  long bullets;
};

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// The built-in level 0 as the game ships it, each root attribute named in changes given
// its new value (quotes and all); "" when the file is missing or lacks one of them.
std::string level0_with(const std::vector<std::pair<std::string, std::string>>& changes) {
  char path[512];
  internalPath(path, "level0.svg", 0, 0);
  std::ifstream in(path);
  if (!path[0] || !in) return "";
  std::stringstream text;
  text << in.rdbuf();
  std::string svg = text.str();
  for (const auto& change : changes) {
    size_t at = svg.find(change.first);
    if (at == std::string::npos) return "";
    size_t value = at + change.first.size(), end = svg.find('"', value + 1);
    if (end == std::string::npos) return "";
    svg.replace(value, end + 1 - value, change.second);
  }
  return svg;
}

// Level 0 with dense, immortal fire and a long match; "" when its form has changed.
std::string dense_level() {
  std::string svg = level0_with({{"p_immortal_bullets=", "\"1\""},
                                 {"p_bullet_period_start=", "\"0.02\""},
                                 {"p_bullet_period_end=", "\"0.01\""},
                                 {"p_match_length=", "\"900\""}});
  if (svg.empty()) return "";
  // Squares of 16 pixels rather than 20, so that the cap's 1500 leave room to move: at 20
  // they would cover more than half the arena.
  const std::string spawn = "x=\"630\" y=\"390\" width=\"20\" height=\"20\"";
  size_t at = svg.find(spawn);
  if (at == std::string::npos) return "";
  svg.replace(at, spawn.size(), "x=\"632\" y=\"392\" width=\"16\" height=\"16\"");
  return svg;
}

// A number as a level file writes it, no digit of the values used here lost.
std::string num(double v) {
  char text[32];
  snprintf(text, sizeof text, "%.12g", v);
  return text;
}

// Runs argv in dir with its output dropped.
pid_t spawn(const std::vector<std::string>& argv, const std::string& dir) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int run_quietly(const std::vector<std::string>& argv, const std::string& dir) {
  pid_t pid = spawn(argv, dir);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The samples of a perf recording by library, as fractions of all of them.
std::map<std::string, double> shares(const std::string& data, const std::string& dir) {
  std::map<std::string, double> part;
  std::string report = dir + "/report.txt";
  std::string command = "perf report -i " + data +
                        " --no-children --sort dso -g none --stdio > " + report + " 2>/dev/null";
  if (system(command.c_str()) != 0) return part;
  std::ifstream in(report);
  std::string line;
  while (std::getline(in, line)) {
    double percent = 0;
    char dso[256];
    if (line.empty() || line[0] == '#' || sscanf(line.c_str(), " %lf%% %255s", &percent, dso) != 2)
      continue;
    std::string name = dso;
    auto among = [&name](std::initializer_list<const char*> parts) {
      for (const char* piece : parts)
        if (name.find(piece) != std::string::npos) return true;
      return false;
    };
    std::string kind = "other";
    if (among({"chipmunk"})) kind = "chipmunk";
    else if (among({"swrast", "gallium", "LLVM", "libGL", "glapi", "[JIT]"})) kind = "mesa";
    else if (name == "vell") kind = "ours";
    else if (among({"kernel"})) kind = "kernel";
    else if (among({"libc.", "libm.", "libstdc++"})) kind = "libc";
    part[kind] += percent / 100;
  }
  return part;
}

// The frames logged so far from frame `from` on, appended to out; the world's pile holds
// the two players besides the bullets.
void frames_since(const std::string& log, size_t from, std::vector<frame>* out) {
  std::ifstream in(log);
  std::string line;
  size_t n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || n++ < from) continue;
    long long ns = 0;
    long elements = -1;
    if (sscanf(line.c_str(), "%lld %ld", &ns, &elements) < 1) continue;
    out->push_back({ns / 1e9, elements > 0 ? elements / 6 - 2 : 0});
  }
}

double fps_between(const std::vector<frame>& f, size_t a, size_t b) {
  return b > a && f[b].t > f[a].t ? (b - a) / (f[b].t - f[a].t) : 0;
}

// The first frame of the match's get-ready second logged to log from frame `from` on,
// which the screen has shown to be the match's: the world drawn with no bullet yet.
size_t match_start(const std::string& log, size_t from, std::vector<frame>* f) {
  for (double begin = now_s(); now_s() - begin < 30;) {
    f->clear();
    frames_since(log, 0, f);
    for (size_t i = from; i < f->size(); i++)
      if ((*f)[i].bullets == 0) return i;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

void BM_DenseMatch(benchmark::State& state) {
  std::string svg = dense_level();
  if (svg.empty()) {
    state.SkipWithError("the built-in level file is missing or changed its form");
    return;
  }
  std::vector<window> windows;
  for (int n : {200, 500, kProfiled}) windows.push_back({n, n - 100L, n + 100L});
  windows.push_back({world_max_bullets, 100, 200});  // frames held at the cap, then measured
  const char* failed = nullptr;
  std::map<std::string, double> part;
  for (auto _ : state) {
    try {
      e2e::play p;
      std::string dir = p.game.dir(), log = dir + "/swaps.txt";
      p.game.write_file("level0.svg", svg);
      p.game.set_env("LD_PRELOAD", VELL_SWAP_PROBE);
      p.game.set_env("VELL_SWAP_EVERY", log);
      bool perf = run_quietly({"perf", "stat", "-e", "task-clock", "true"}, dir) == 0;
      p.start();
      if (!p.start_match()) {
        failed = "no match started";
        break;
      }
      std::vector<frame> f;
      frames_since(log, 0, &f);
      size_t seen = match_start(log, f.size(), &f), at_cap = 0;
      if (!seen) {
        failed = "no frame of the match was logged";
        break;
      }
      pid_t recorder = -1;
      size_t next = 0;
      bool open = false;  // the current window has opened
      // Shots are skipped while the spawn is taken, and ever more often as the arena fills:
      // the count takes minutes to reach the cap.
      for (double begin = now_s(); next < windows.size() && now_s() - begin < 900 &&
                                   p.game.running();) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        frames_since(log, f.size(), &f);
        for (; seen < f.size() && next < windows.size(); seen++) {
          window& w = windows[next];
          long live = f[seen].bullets;
          bool cap = w.bullets == world_max_bullets;
          if (cap && !at_cap && live >= world_max_bullets) at_cap = seen;
          if (!open && (cap ? at_cap && seen >= at_cap + w.from : live >= w.from)) {
            open = true;
            w.first = seen;
            if (perf && w.bullets == kProfiled)
              recorder = spawn({"perf", "record", "-q", "-o", "perf.data", "-t",
                                std::to_string(p.game.pid())},
                               dir);
          } else if (open && (cap ? seen >= w.first + w.to : live >= w.to)) {
            w.fps = fps_between(f, w.first, seen);
            open = false;
            next++;
            if (recorder > 0) {
              kill(recorder, SIGINT);
              waitpid(recorder, nullptr, 0);
            }
          }
        }
      }
      if (recorder > 0 && next < windows.size() && windows[next].bullets == kProfiled) {
        kill(recorder, SIGINT);
        waitpid(recorder, nullptr, 0);
      }
      bool sound = false;
      for (int16_t sample : p.game.audio()) sound |= sample != 0;
      p.game.kill();
      if (next < windows.size()) failed = "the match did not reach its last count in time";
      else if (!sound) failed = "the match made no sound";
      else if (recorder > 0) part = shares(dir + "/perf.data", dir);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
  if (failed) {
    state.SkipWithError(failed);
    return;
  }
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  // The goals assume eight cores for llvmpipe's threads; fewer scale them down. Up to
  // 1000 bullets the game keeps nearly the whole cap; at the bullet cap, 0.7 of it.
  double scale = cores < 8 ? cores / 8.0 : 1.0;
  state.counters["cap_fps"] = kCapFps;
  for (const window& w : windows) {
    std::string n = std::to_string(w.bullets);
    state.counters["fps_" + n] = w.fps;
    state.counters["of_cap_" + n] = w.fps / kCapFps;
    state.counters["goal_" + n] = (w.bullets == world_max_bullets ? 0.7 : 0.95) * scale;
  }
  state.counters["bullet_cap"] = world_max_bullets;
  for (const auto& p : part) state.counters["share_" + p.first] = p.second;
}
BENCHMARK(BM_DenseMatch)->Iterations(1)->Unit(benchmark::kSecond);

// A drawing of W x H with one group of rectangles and a match of the given length.
std::string heavy_level(double W, double H, const std::string& params, const std::string& rects,
                        int match_s) {
  return "<?xml version=\"1.0\"?>\n<svg width=\"" + num(W) + "\" height=\"" + num(H) +
         "\" p_match_length=\"" + std::to_string(match_s) + "\" " + params + ">\n<g>\n" + rects +
         "</g>\n</svg>\n";
}

std::string rect(double x, double y, double w, double h, const std::string& attrs = "") {
  return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
         num(h) + "\" " + attrs + "/>\n";
}

// A level of the table: a short name for the report, its file, the length of its match
// and the seconds of it played before the measured windows open, whether the live
// squares can be read from its frames (see live_squares), and how many windows of
// kMeasureS are measured: a jam that packs for minutes is measured over all of them, and
// its pairs in contact counted as the same match plays them in-process (most_pairs).
// floor names the level whose figures, played in the same run, this one's are set
// against: the first arena with the same shots.
struct heavy {
  std::string name, svg;
  int match_s, play_s;
  bool counted;
  int windows = 1;
  std::string floor = "";
};

// The built-in level that plays instead of a refused one has a match of this length.
const int kBuiltInMatchS = 40;
const int kMeasureS = 10;

// The heaviest levels of each kind, in their mortal and immortal forms: boxes covering the
// drawing twice over, squares as large as the arena, squares fired straight up into a
// column through the spawn, players as large as the drawing, many sliders on one line or
// in one stack, squares of a fraction of a pixel, the smallest square beside the highest
// pile of boxes the rules allow, immaterial squares held between two players or between
// players on the drawing's edges, sliders jammed in a narrow drawing, thin rails and
// thin separators across the drawing, rails and separators stacked, small spawns;
// separators drawn as a staircase or a round bump on the floor of each player's lane
// (20 and 18 of them on one cell), 32 on one spot, three bands of 20 thin ones across
// the drawing, 62 as large as the drawing stacked; 60 crates of 200 x 200 over a drawing
// of 2560 x 800, and 62 of 100 x 100 herded into one block; the smallest squares the
// rules allow crawling from the spawn of the long drawing, one more on every frame, and
// swept from it by a player drawn over it; 62 crates of 560 x 560 jammed across the long
// drawing; 62 separators in a column through the spawn with small squares fired up it. Many
// break the level rules on purpose: those are refused.
std::vector<heavy> heavy_levels() {
  const std::string fast = "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" ";
  const std::string up = "p_aim_period_swing=\"0\" p_aim_period_offset=\"0.5\" p_random_spray=\"0\" ";
  const std::string level = "p_aim_period_swing=\"0\" p_aim_period_offset=\"0\" p_random_spray=\"0\" ";
  const std::string immaterial = "p_immaterial_bullets=\"1\" ";
  const std::string p0 = "kind=\"player\" player=\"0\"", p1 = "kind=\"player\" player=\"1\"";
  const std::string slider = "kind=\"slider\"", sep = "kind=\"sep\"";
  const std::string wide = rect(80, 40, 30, 20, p0) + rect(1490, 40, 30, 20, p1);
  const std::string narrow = rect(100, 340, 30, 120, p0) + rect(1150, 340, 30, 120, p1);
  const double W = 12800, H = 800;  // the long drawing, 16 times as wide as high
  // Players as small as the wide ones.
  const std::string flat = rect(100, 390, 30, 20, p0) + rect(W - 130, 390, 30, 20, p1);
  const double tiny = 1.0 / 512;
  // n copies of a rectangle, each dy lower than the one before.
  auto copies = [&](int n, double x, double y, double w, double h, double dy,
                    const std::string& kind) {
    std::string out;
    for (int k = 0; k < n; k++) out += rect(x, y + k * dy, w, h, kind);
    return out;
  };
  // 62 sliders beside the two players.
  auto sliders = [&](double w, double h, auto y_of) {
    std::string out;
    for (int k = 0; k < 62; k++) out += rect(0, y_of(k), w, h, slider);
    return out;
  };
  auto line = sliders(W, 0.001, [](int) { return 400.0; });
  auto stack = sliders(W, 25.8, [](int) { return 0.0; });
  auto spread = sliders(W, 0.001, [&](int k) { return (k + 1) * H / 63; });
  // 62 sliders of 22 x 2 cells piled on one another beside two players of 2 x 6: they hold
  // every pair in contact, more than let a shot leave.
  std::string pile = rect(64, 320, 25.6, 160, p0) + rect(1190.4, 320, 25.6, 160, p1) +
                     copies(62, 230, 200, 820, 30, 0, slider);
  const double least = kSmallestSpawnPx * H / 800;
  // Two players as tall as the drawing with a separator beyond each, squares bouncing
  // between them for ever.
  const std::string held = rect(615, 0, 10, 800, p0) + rect(655, 0, 10, 800, p1) +
                           rect(595, 0, 20, 800, sep) + rect(665, 0, 20, 800, sep) +
                           rect(637.5, 397.5, 5, 5);
  // In each player's lane of the first arena (between the player and the middle), on the
  // floor: a staircase of 20 separators, each a step higher and narrower than the one
  // below, so that the cells under the top step lie under all 20; and a round bump of 18
  // separators centred on the lane, the wide flat one first.
  std::string stairs, bump;
  for (int k = 0; k < 20; k++) {
    double w = 480 - 22 * k, h = 20 * (k + 1);
    stairs += rect(140, 800 - h, w, h, sep) + rect(1140 - w, 800 - h, w, h, sep);
  }
  for (int k = 0; k < 18; k++) {
    double a = (k + 0.5) * M_PI / 36, hw = 200 * cos(a), h = 200 * sin(a);
    for (double centre : {385.0, 895.0}) bump += rect(centre - hw, 800 - h, 2 * hw, h, sep);
  }
  // 32 separators of 60 x 60 on one spot just above the spawn, each 2 px on from the last.
  std::string spot;
  for (int k = 0; k < 32; k++) spot += rect(560 + 2 * k, 250 + 2 * k, 60, 60, sep);
  // Three bands of 20 separators 2 px high across the drawing, 3 px apart, clear of the
  // players where they are drawn: they steer between the second and the third, into both.
  std::string bands;
  for (double top : {60.0, 220.0, 600.0}) bands += copies(20, 0, top, 1280, 2, 3, sep);
  // Two small players near the walls of a drawing of 2560 x 800.
  const double W2 = 2560;
  const std::string small = rect(20, 370, 20, 60, p0) + rect(W2 - 40, 370, 20, 60, p1);
  // 60 crates of 200 x 200 cover 1.17 of the drawing: they cannot lie apart. They are drawn
  // as evenly as they can be, 15 to a row 160 apart across the players' lanes, 4 rows.
  std::string crates;
  for (int k = 0; k < 60; k++)
    crates += rect(60 + 160 * (k % 15), 200 * (k / 15), 200, 200, slider);
  // 62 sliders of 100 x 100 touching in one block of 8 x 8 beside the spawn, as if herded
  // there, its two corners nearer the spawn empty.
  std::string herded;
  for (int k = 0; k < 64; k++)
    if (k != 0 && k != 56) herded += rect(1400 + 100 * (k % 8), 100 * (k / 8), 100, 100, slider);
  std::string jammed;
  for (int k = 0; k < 62; k++) jammed += rect(300 + 580 * (k % 21), 120 * (k / 21), 560, 560, slider);
  // As many sliders as a level may build beside its two players, in each form below.
  const int most = level_max_moving - 2;
  const std::string n_most = std::to_string(most);
  // Sliders of 12 x 12 on a grid over the first arena, 64 x 56 px a cell, clear of the
  // players and the spawn.
  std::string apart;
  auto clear = [](double x, double y, double x0, double y0, double w, double h) {
    return x + 12 + 8 <= x0 || x >= x0 + w + 8 || y + 12 + 8 <= y0 || y >= y0 + h + 8;
  };
  for (int k = 0, n = 0; k < 20 * 14 && n < most; k++) {
    double x = 20 + 64 * (k % 20), y = 20 + 56 * (k / 20);
    if (clear(x, y, 100, 340, 30, 120) && clear(x, y, 1150, 340, 30, 120) &&
        clear(x, y, 630, 390, 20, 20)) {
      apart += rect(x, y, 12, 12, slider);
      n++;
    }
  }
  // Sliders of 8 px in rows of 25, 20 px apart, five rows above the spawn and the rest
  // below, between two players as wide as the drawing who herd them up and down.
  std::string rows;
  for (int k = 0; k < most; k++) {
    int r = k / 25;
    rows += rect(60 + 48 * (k % 25), (r < 5 ? 200 : 500) + 20 * (r % 5), 8, 8, slider);
  }
  // Sliders of 6 px, 2 px apart across each player's lane and 9 px down it, four to a row,
  // in up to 16 rows above the player and the rest below: half in each lane, which its
  // player sweeps.
  std::string lanes;
  for (int k = 0; k < most; k++) {
    int lane = k / (most / 2), i = k % (most / 2), row = i / 4;
    double x = (lane ? 1150 : 100) + 8 * (i % 4);
    lanes += rect(x, row < 16 ? 190 + 9 * row : 470 + 9 * (row - 16), 6, 6, slider);
  }
  // Sliders of 12 x 12 in one block 25 wide, 1 px apart, above the spawn: the squares stir
  // it.
  std::string block;
  for (int k = 0; k < most; k++)
    block += rect(478 + 13 * (k % 25), 230 + 13 * (k / 25), 12, 12, slider);
  std::vector<heavy> out;
  for (bool immortal : {false, true}) {
    std::string params = fast + (immortal ? "p_immortal_bullets=\"1\" " : "p_immortal_bullets=\"0\" ");
    std::string form = immortal ? "/i" : "/m";
    auto add = [&](const std::string& name, double w, double h, const std::string& extra,
                   const std::string& rects, int play_s = 20, int windows = 1) {
      int match_s = play_s + windows * kMeasureS + 30;
      out.push_back({name + form, heavy_level(w, h, params + extra, rects, match_s), match_s,
                     play_s, rects.find(sep) == std::string::npos, windows});
    };
    // The first arena as it ships, with these levels' shots and a match as long as theirs:
    // the floor that the moving boxes' levels below are set against, played as long.
    const std::string floor = "floor-level0" + form;
    {
      const int play_s = 10, windows = 15, match_s = play_s + windows * kMeasureS + 30;
      std::string svg = level0_with({{"p_immortal_bullets=", immortal ? "\"1\"" : "\"0\""},
                                     {"p_bullet_period_start=", "\"0.0125\""},
                                     {"p_bullet_period_end=", "\"0.0125\""},
                                     {"p_match_length=", "\"" + std::to_string(match_s) + "\""}});
      if (!svg.empty()) out.push_back({floor, svg, match_s, play_s, true, windows});
    }
    // As many moving boxes as the rules take, in the forms they come in, each played 150 s
    // with the players herding what lies in their lanes, against the floor.
    auto add_boxes = [&](const std::string& name, double w, double h, const std::string& rects) {
      add(name, w, h, "", rects, 10, 15);
      out.back().floor = floor;
    };
    add_boxes("sliders-" + n_most + "-apart", 1280, 800, narrow + apart + rect(630, 390, 20, 20));
    add_boxes("thin-sliders-" + n_most + "-lane", 1280, 800,
              rect(100, 400, 30, 120, p0) + rect(1150, 340, 30, 120, p1) +
                  copies(most, 100, 50, 30, 0.3, 0.6, slider) + rect(630, 390, 20, 20));
    add_boxes("wide-players-herd-" + n_most, 1280, 800,
              rect(40, 20, 1200, 20, p0) + rect(40, 760, 1200, 20, p1) + rows +
                  rect(630, 390, 20, 20));
    add_boxes("lanes-" + n_most + "-6px", 1280, 800, narrow + lanes + rect(630, 390, 20, 20));
    add_boxes("block-" + n_most + "-gap-1", 1280, 800, narrow + block + rect(630, 390, 20, 20));
    add_boxes("seps-500-pile-45", 1280, 800,
              narrow + copies(500, 1145, 250, 40, 30, 0, sep) +
                  copies(45, 110, 200, 10, 10, 0, slider) + rect(630, 390, 20, 20));
    add("cover-twice", 1600, 100, "",
        rect(0, 0, 800, 50, p0) + rect(800, 50, 800, 50, p1) + rect(0, 0, 1600, 100, slider) +
            rect(790, 40, 20, 20));
    add("arena-squares", 1600, 100, "", wide + rect(750, 0, 100, 100));
    add("arena-squares-up", 1600, 100, up, wide + rect(750, 0, 100, 100));
    add("column-up", 1280, 800, up, narrow + rect(630, 390, 20, 20));
    add("tall-squares", 1280, 800, "", narrow + rect(240, 0, 800, 800));
    add("big-players", 1600, 100, "",
        rect(0, 0, 1600, 100, p0) + rect(0, 0, 1600, 100, p1) + rect(790, 40, 20, 20));
    add("line-sliders", W, H, "", flat + line + rect(6390, 100, 20, 20));
    add("stack-tiny-spawn", W, H, "", flat + stack + rect(6400, 30, 0.01, 0.01));
    if (immortal) add("stack-spawn-inside", W, H, "", flat + stack + rect(6390, 2.9, 20, 20));
    add("tiny-squares-120s", W, H, "", flat + rect(W / 2, H / 2, tiny, tiny), 120);
    add("tiny-squares-tall", 1, 1000000, "",
        rect(0.08, 500000, 0.025, 0.025, p0) + rect(0.895, 500000, 0.025, 0.025, p1) +
            rect(0.5, 500000 - 100, tiny, tiny));
    add("tiny-squares-sliders", W, H, "", flat + spread + rect(W / 2, H / 2, tiny, tiny));
    add("big-players-sliders", W, H, "",
        rect(0, 0, W, H, p0) + rect(0, 0, W, H, p1) + spread + rect(6390, 390, 20, 20));
    add("least-square-most-pile", 1280, 800, "",
        pile + rect((1280 - least) / 2, (800 - least) / 2, least, least));
    add("held-squares", 1280, 800, level + immaterial, held);
    add("edge-held-squares", 50, 800, level + immaterial,
        rect(0, 0, 10, 800, p0) + rect(40, 0, 10, 800, p1) + rect(22.5, 397.5, 5, 5));
    add("narrow-jam", 50, 800, "",
        rect(5, 300, 10, 40, p0) + rect(35, 300, 10, 40, p1) +
            copies(4, 0, 200, 50, 390, 0, slider) + rect(22.5, 397.5, 5, 5));
    add("narrow-jam-62", 50, 800, "",
        rect(5, 300, 10, 40, p0) + rect(35, 300, 10, 40, p1) +
            copies(62, 0, 200, 50, 399, 0, slider) + rect(22.5, 397.5, 5, 5));
    add("rails", 1280, 800, "", narrow + copies(48, 0, 8, 1280, 4, 16.5, slider) +
                                    rect(630, 390, 20, 20));
    add("rail-stack", 1280, 800, "", narrow + copies(48, 0, 200, 1280, 4, 0, slider) +
                                         rect(630, 390, 20, 20));
    add("line-40", 1280, 800, "", narrow + copies(40, 0, 400, 1280, 0.001, 0, slider) +
                                      rect(630, 100, 20, 20));
    add("thin-separators", 1280, 800, "", narrow + copies(52, 200, 7, 880, 2, 15.2, sep) +
                                              rect(630, 390, 20, 20));
    add("separator-stack", 1280, 800, "", narrow + copies(16, 0, 0, 1280, 800, 0, sep) +
                                              rect(630, 390, 20, 20));
    add("spawn-4px", 1280, 800, "", narrow + rect(638, 398, 4, 4));
    add("spawn-6px-1080", 1920, 1080, "",
        rect(150, 460, 45, 160, p0) + rect(1725, 460, 45, 160, p1) + rect(957, 537, 6, 6));
    add("stairs", 1280, 800, "", narrow + stairs + rect(630, 390, 20, 20));
    add("bump", 1280, 800, "", narrow + bump + rect(630, 390, 20, 20));
    add("sep-spot-32", 1280, 800, "", narrow + spot + rect(630, 390, 20, 20));
    add("sep-bands", 1280, 800, "", narrow + bands + rect(630, 390, 20, 20));
    add("separator-stack-62", 1280, 800, "",
        narrow + copies(62, 0, 0, 1280, 800, 0, sep) + rect(630, 390, 20, 20));
    add("crates-60", W2, H, "", small + crates + rect(1270, 390, 20, 20));
    add("crates-62-herded", W2, H, "", small + herded + rect(1270, 390, 20, 20));
    // The smallest squares the rules allow, at the spawn of the long drawing, one due on
    // every frame toward the bullet cap: a shot's speed is in proportion to its square, so
    // they crawl and stay on the spawn's cells.
    add("crawl-1500", W, H, "", flat + rect((W - least) / 2, (H - least) / 2, least, least));
    // The same squares swept from the spawn by player 1, drawn over it, up and down.
    add("crawl-swept", W, H, "",
        rect(W / 2 - 50, 300, 100, 100, p0) + rect(W - 130, 390, 30, 20, p1) +
            rect((W - least) / 2, (H - least) / 2, least, least));
    // 62 crates of 560 x 560 covering the long drawing 1.9 times over, jammed.
    add("crates-jam-wide", W, H, "", flat + jammed + rect(6390, 700, 20, 20));
    // 62 separators in a column through the spawn, squares of 4 px fired straight up it.
    add("sep-column-62", 1280, 800, up,
        narrow + copies(62, 630, 0, 20, 800, 0, sep) + rect(638, 398, 4, 4));
    // Immortal squares wedged between rails pack tighter for minutes: each played 150 s
    // and more. 62 rails on a square drawing, 40 with a spawn of 30 px, and rails among
    // separators as large as the drawing.
    if (immortal) {
      const std::string square = rect(60, 340, 30, 120, p0) + rect(710, 340, 30, 120, p1);
      add("rails-62-square", 800, 800, "",
          square + copies(62, 0, 6, 800, 4, 12.7, slider) + rect(390, 390, 20, 20), 10, 15);
      add("rails-40-spawn-30", 1280, 800, "",
          narrow + copies(40, 0, 8, 1280, 4, 19.8, slider) + rect(625, 385, 30, 30), 10, 15);
      add("seps-22-rails-40", 1280, 800, "",
          narrow + copies(22, 0, 0, 1280, 800, 0, sep) + copies(40, 0, 8, 1280, 4, 19.8, slider) +
              rect(630, 390, 20, 20), 10, 15);
      add("seps-16-rails-46", 1280, 800, "",
          narrow + copies(16, 0, 0, 1280, 800, 0, sep) + copies(46, 0, 8, 1280, 4, 17.2, slider) +
              rect(630, 390, 20, 20), 10, 15);
      // The heaviest of each kind that the physics measures within its bounds as drawn,
      // played as long: 45 solid sliders on one spot (990 pairs in contact), 60 more
      // player boxes among 16 separators as large as the long drawing (992), two sliders
      // nearly as large as it over 4 separators (the broad phase near its bound), and 510
      // separators stacked on the band immaterial squares fly along.
      add("spot-45-solid", 1280, 800, "",
          narrow + copies(45, 600, 300, 120, 120, 0, slider) + rect(630, 100, 20, 20), 10, 15);
      std::string crowd;
      for (int k = 0; k < 60; k++)
        crowd += rect(600 + 380 * (k % 30), 50 + 400 * (k / 30), 30, 30, p0);
      add("players-60-seps-16", W, H, "",
          flat + crowd + copies(16, 0, 0, W, H, 0, sep) + rect(6390, 100, 20, 20), 10, 15);
      add("big-sliders-seps-4", W, H, "",
          flat + rect(0, 12, 0.97 * W, 0.97 * H, slider) +
              rect(0.03 * W, 12, 0.97 * W, 0.97 * H, slider) + copies(4, 0, 0, W, H, 0, sep) +
              rect(6390, 100, 20, 20), 10, 15);
      add("band-510-seps", W, H, level + immaterial,
          rect(100, 0, 30, 800, p0) + rect(W - 130, 0, 30, 800, p1) +
              copies(510, 5600, 370, 1600, 60, 0, sep) + rect(6397.5, 397.5, 5, 5), 10, 15);
    }
  }
  return out;
}

// The levels VELL_BENCH_LEVELS names: pieces of their names, by commas ("stairs" takes
// both its forms, "stairs/i" one); all of them without it. A level set against a floor
// brings the floor along, for its figures only mean something beside the floor's.
std::vector<heavy> chosen(const std::vector<heavy>& all) {
  const char* list = getenv("VELL_BENCH_LEVELS");
  if (!list || !*list) return all;
  std::vector<std::string> pieces;
  std::stringstream in(list);
  for (std::string piece; std::getline(in, piece, ',');)
    if (!piece.empty()) pieces.push_back(piece);
  auto named = [&](const std::string& name) {
    for (const std::string& piece : pieces)
      if (name.find(piece) != std::string::npos) return true;
    return false;
  };
  std::vector<heavy> out;
  for (const heavy& level : all) {
    bool floor_of_one = false;
    for (const heavy& other : all) floor_of_one |= other.floor == level.name && named(other.name);
    if (floor_of_one || named(level.name)) out.push_back(level);
  }
  return out;
}

// The most squares live on any of the frames f[from..]: each frame's pile holds the two
// players, every slider and every bullet. Separators are drawn only on the steps a player
// touches them, so a level with any gives no count (-1).
long live_squares(const heavy& level, const std::vector<frame>& f, size_t from) {
  if (!level.counted) return -1;
  long sliders = 0;
  for (size_t at = 0; (at = level.svg.find("kind=\"slider\"", at)) != std::string::npos; at++)
    sliders++;
  long most = 0;
  for (size_t i = from; i < f.size(); i++) most = std::max(most, f[i].bullets - sliders);
  return most;
}

// Both players steering by their keys for as long as it runs, as players would: up for
// 1.5 s, which crosses the first arena with time to spare held against its edge, then
// down for 1.5 s, and so on, player 2 half a second ahead of player 1 so that they do not
// move in step. xdotool sends the keys from a thread of its own; stop(), or the end of
// its scope, releases every key it may have pressed before the game is killed.
class steering {
 public:
  explicit steering(e2e::Xvfb& x) : x_(x), thread_([this] { run(); }) {}
  ~steering() { stop(); }
  steering(const steering&) = delete;
  steering& operator=(const steering&) = delete;

  void stop() {
    if (!thread_.joinable()) return;
    done_ = true;
    thread_.join();
  }
  int failures() const { return failures_; }  // keys xdotool did not send

 private:
  static constexpr double kHalf = 1.5, kLead = 0.5;

  void run() {
    const char* const keys[2][2] = {{"q", "a"}, {"p", "semicolon"}};
    const char* held[2] = {nullptr, nullptr};
    try {
      for (double begin = now_s(); !done_;) {
        double t = now_s() - begin;
        for (int k = 0; k < 2; k++) {
          const char* want = keys[k][fmod(t + k * kLead, 2 * kHalf) < kHalf ? 0 : 1];
          if (want == held[k]) continue;
          if (held[k] && !x_.key_up(held[k])) failures_++;
          held[k] = want;
          if (!x_.key_down(want)) failures_++;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    } catch (const std::exception&) {
      failures_++;  // a failed fork or wait: the keys below are still released
    }
    // All four, whatever the last xdotool said: one that timed out may yet have pressed.
    for (const auto& pair : keys)
      for (const char* key : pair) release(key);
  }

  void release(const char* key) {
    try {
      if (!x_.key_up(key)) failures_++;
    } catch (const std::exception&) {
      failures_++;
    }
  }

  e2e::Xvfb& x_;
  std::atomic<bool> done_{false};
  std::atomic<int> failures_{0};
  std::thread thread_;  // last: it starts once the rest is ready
};

// The most pairs of shapes in contact that any physics step solved, and the most of them
// that held a live square, with the level's match played in-process for as long as the
// game plays it before the end of its last window, both players steered as the keys
// steer them (1.5 s up, 1.5 s down, player 2 half a second ahead), a frame at the cap
// being a game step. -1 for both when it cannot be built.
struct pairs {
  long all = -1, square = -1;
};

pairs most_pairs(const heavy& level) {
  char tmpl[] = "/tmp/vell-pairs-XXXXXX";
  char cwd[4096];
  if (!mkdtemp(tmpl) || !getcwd(cwd, sizeof cwd) || chdir(tmpl) != 0) return {};
  std::ofstream(std::string(tmpl) + "/level0.svg") << level.svg;
  surfacew = 1280, surfaceh = 800, aspect = 800.0 / 1280;
  game_mode = 0;
  game_halt = false;
  map_init();
  pairs most;
  spaceinfo* s = spaces.empty() ? nullptr : &spaces[0];
  if (s && s->players[0] && s->players[1]) {
    srandom(1);
    vell_automaton m;
    const int half = (int)(1.5 * ticks_per_second), lead = ticks_per_second / 2;
    int steps = (level.play_s + level.windows * kMeasureS + 1) * ticks_per_second;
    for (int t = 0; t < steps; t++) {
      for (int k = 0; k < 2; k++)
        s->players[k]->target = cpv(0, (t + k * lead) % (2 * half) < half ? 1.5 : -1.5);
      m.tick();
      world_step(s);
      audio_reset();  // the hits queued, which no callback takes here
    }
    most = {s->most_contacts, s->most_square_contacts};  // as each step solved them
  }
  player_handler::end_all();
  automata_deletion_pass();
  free_worlds();
  if (chdir(cwd) != 0) return {};
  std::string rm = "rm -rf '" + std::string(tmpl) + "'";
  if (system(rm.c_str()) != 0) return {};
  return most;
}

// Each heavy level plays its first seconds of match with both players steering, then its
// fps, and its main thread's CPU time a frame, are taken over 10 s; the row is the lowest
// fps against the loop's cap and the highest CPU time among the levels the game accepts.
void BM_WorstLevel(benchmark::State& state) {
  std::vector<heavy> levels = chosen(heavy_levels());
  if (levels.empty()) {
    state.SkipWithError("VELL_BENCH_LEVELS names no heavy level");
    return;
  }
  struct result {
    bool refused = false;
    double fps = 0, cpu_ms = 0;
    long live = -1;
    long rss_growth_kb = 0;  // over the measured windows
    long pairs = -1;         // the most pairs in contact, where counted
    long square_pairs = -1;  // of those, the most that held a live square
  };
  std::vector<result> results(levels.size());
  double worst = kCapFps, worst_cpu = 0;
  int worst_level = -1, refused = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < levels.size(); i++) {
      const heavy& level = levels[i];
      try {
        e2e::play p;
        std::string log = p.game.dir() + "/swaps.txt";
        p.game.write_file("level0.svg", level.svg);
        p.game.set_env("LD_PRELOAD", VELL_SWAP_PROBE);
        p.game.set_env("VELL_SWAP_EVERY", log);
        p.start();
        if (!p.start_match()) {
          state.SkipWithError("no match started");
          return;
        }
        steering keys(p.x);  // from the match's first second, the built-in one's too
        std::vector<frame> f;
        frames_since(log, 0, &f);
        size_t in_match = f.size();
        int at_start = e2e::match_clock(p.read());
        if (at_start >= 0 && at_start <= kBuiltInMatchS) {
          results[i].refused = true;
          refused++;
          fprintf(stderr, "level %2zu %-28s refused\n", i + 1, level.name.c_str());
          continue;
        }
        int open_at = level.match_s - level.play_s;
        if (!p.wait_screen([open_at](const e2e::text_grid& g) {
              int s = e2e::match_clock(g);
              return s >= 0 && s <= open_at;
            }, 12.0 * level.play_s)) {
          state.SkipWithError(("the first " + std::to_string(level.play_s) + " s of " +
                               level.name + " took too long").c_str());
          return;
        }
        f.clear();
        frames_since(log, 0, &f);
        result& r = results[i];
        r.fps = kCapFps;
        // Each window's fps and CPU time a frame; the level's are the worst window's.
        std::string each;
        long rss_from = e2e::resident_kb(p.game.pid()), rss_to = -1;
        for (int k = 0; k < level.windows; k++) {
          double cpu_from = e2e::main_thread_cpu_s(p.game.pid());
          size_t from = f.size();
          std::this_thread::sleep_for(std::chrono::seconds(kMeasureS));
          frames_since(log, f.size(), &f);
          double cpu_to = e2e::main_thread_cpu_s(p.game.pid());
          rss_to = e2e::resident_kb(p.game.pid());
          if (cpu_from < 0 || cpu_to < 0 || rss_from < 0 || rss_to < 0 || f.size() <= from + 1) {
            state.SkipWithError(("no frames or no CPU time of " + level.name).c_str());
            return;
          }
          double fps = fps_between(f, from, f.size() - 1);
          double cpu_ms = 1000 * (cpu_to - cpu_from) / (f.size() - from);
          r.fps = std::min(r.fps, fps);
          r.cpu_ms = std::max(r.cpu_ms, cpu_ms);
          if (level.windows > 1) {
            char text[48];
            snprintf(text, sizeof text, "%s%.2f/%.1f", k ? " " : "", fps / kCapFps, cpu_ms);
            each += text;
          }
        }
        keys.stop();
        p.game.kill();
        r.live = live_squares(level, f, in_match);
        r.rss_growth_kb = rss_to - rss_from;
        std::string more = ", resident set " + std::to_string(r.rss_growth_kb) + " kB more";
        if (level.windows > 1) {
          pairs most = most_pairs(level);
          r.pairs = most.all;
          r.square_pairs = most.square;
          more += ", " + std::to_string(r.pairs) + " pairs in contact a step solved at most (" +
                  std::to_string(r.square_pairs) + " holding a square); of cap/ms by " +
                  std::to_string(kMeasureS) + " s: " + each;
        }
        if (r.live >= 0) more += ", " + std::to_string(r.live) + " live squares at most";
        if (keys.failures()) more += ", " + std::to_string(keys.failures()) + " keys not sent";
        fprintf(stderr, "level %2zu %-28s accepted %5.1f fps %5.3f of cap %6.2f ms CPU a frame%s\n",
                i + 1, level.name.c_str(), r.fps, r.fps / kCapFps, r.cpu_ms, more.c_str());
        // A floor is no heavy level of its own: it only sets the ones against it.
        bool floor = false;
        for (const heavy& other : levels) floor |= other.floor == level.name;
        if (floor) continue;
        if (r.fps < worst) {
          worst = r.fps;
          worst_level = (int)i;
        }
        if (r.cpu_ms > worst_cpu) worst_cpu = r.cpu_ms;
      } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
      }
    }
  }
  long cores = sysconf(_SC_NPROCESSORS_ONLN);
  // Each level set against a floor that played: its CPU time a frame and fps over the
  // floor's, and the CPU time it adds; the row is the level with the highest CPU ratio.
  std::map<std::string, size_t> at;
  for (size_t i = 0; i < levels.size(); i++) at[levels[i].name] = i;
  int worst_floored = -1;
  double worst_floor_ratio = 0;
  for (size_t i = 0; i < levels.size(); i++) {
    auto floor = at.find(levels[i].floor);
    if (floor == at.end() || results[i].refused || results[floor->second].refused) continue;
    const result& r = results[i];
    const result& f = results[floor->second];
    std::string n = "_L" + std::to_string(i);
    state.counters["floor_L" + std::to_string(i)] = (double)floor->second;
    state.counters["cpu_ratio" + n] = r.cpu_ms / f.cpu_ms;
    state.counters["fps_ratio" + n] = r.fps / f.fps;
    state.counters["over_ms" + n] = r.cpu_ms - f.cpu_ms;
    if (r.cpu_ms / f.cpu_ms > worst_floor_ratio) {
      worst_floor_ratio = r.cpu_ms / f.cpu_ms;
      worst_floored = (int)i;
    }
  }
  if (worst_floored >= 0) {
    const result& r = results[worst_floored];
    const result& f = results[at[levels[worst_floored].floor]];
    state.counters["boxes_level"] = worst_floored;
    state.counters["boxes_cpu_ms"] = r.cpu_ms;
    state.counters["boxes_floor_cpu_ms"] = f.cpu_ms;
    state.counters["boxes_cpu_ratio"] = worst_floor_ratio;
    state.counters["boxes_cpu_goal"] = 1.25;
  }
  // And the level with the lowest fps against its floor's.
  int slowest = -1;
  for (size_t i = 0; i < levels.size(); i++) {
    std::string n = "_L" + std::to_string(i);
    if (state.counters.count("fps_ratio" + n) &&
        (slowest < 0 || state.counters["fps_ratio" + n] <
                            state.counters["fps_ratio_L" + std::to_string(slowest)]))
      slowest = (int)i;
  }
  if (slowest >= 0) {
    state.counters["boxes_slowest"] = slowest;
    state.counters["boxes_fps"] = results[slowest].fps;
    state.counters["boxes_floor_fps"] = results[at[levels[slowest].floor]].fps;
  }
  state.counters["cores"] = (double)cores;
  long worst_pairs = -1;
  std::string names;
  for (size_t i = 0; i < levels.size(); i++) {
    std::string n = "_L" + std::to_string(i);
    names += (i ? " " : "") + levels[i].name;
    state.counters["refused" + n] = results[i].refused;
    if (results[i].refused) continue;
    state.counters["fps" + n] = results[i].fps;
    state.counters["cpu_ms" + n] = results[i].cpu_ms;
    if (results[i].live >= 0) state.counters["live" + n] = results[i].live;
    state.counters["rss_kb" + n] = results[i].rss_growth_kb;
    if (results[i].pairs >= 0) {
      state.counters["pairs" + n] = results[i].pairs;
      state.counters["square_pairs" + n] = results[i].square_pairs;
      worst_pairs = std::max(worst_pairs, results[i].pairs);
    }
  }
  state.SetLabel(names);  // the levels' names in order, for the report
  state.counters["cap_fps"] = kCapFps;
  state.counters["worst_fps"] = worst;
  state.counters["worst_of_cap"] = worst / kCapFps;
  state.counters["worst_level"] = worst_level;
  state.counters["levels"] = (double)levels.size();
  state.counters["refused"] = refused;
  state.counters["goal"] = 0.5 * (cores < 8 ? cores / 8.0 : 1.0);
  // A frame's CPU time on the main thread, which a busy machine does not stretch, within
  // the loop's frame period.
  state.counters["worst_cpu_ms"] = worst_cpu;
  state.counters["cpu_goal_ms"] = 13;
  if (worst_pairs >= 0) state.counters["worst_pairs"] = worst_pairs;
}
BENCHMARK(BM_WorstLevel)->Iterations(1)->Unit(benchmark::kSecond);
}  // namespace

BENCHMARK_MAIN();
