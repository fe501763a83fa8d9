// How long a level takes to load (load_svg: the level rules, the settle and the build),
// in-process and without a window, on the drawings that once froze the game as it read
// them, at the counts that did, and on the heaviest drawings the rules take. Each load is
// timed in turns with one of the built-in level 0 as the game ships it, the floor, seven
// times over; the rows are the medians, the load's over the floor's, and the time it adds.
// Each row also gives what the rules read of the drawing (level_measured) and their
// verdict: "accepted", or the refusal as the level's author would read it.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/level.h"
#include "game/world.h"
#include "shell/resource.h"
#include "shell/shell.h"

namespace {

const int kRuns = 7;

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

std::string num(double v) {
  char text[32];
  snprintf(text, sizeof text, "%.12g", v);
  return text;
}

std::string rect(double x, double y, double w, double h, const std::string& attrs = "") {
  return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
         num(h) + "\" " + attrs + "/>\n";
}

std::string drawing(double W, double H, const std::string& params, const std::string& rects) {
  return "<?xml version=\"1.0\"?>\n<svg width=\"" + num(W) + "\" height=\"" + num(H) + "\" " +
         params + ">\n<g>\n" + rects + "</g>\n</svg>\n";
}

struct level_file {
  std::string name, svg;
};

// The drawings, the floor first: the built-in level 0, read from the game's data.
std::vector<level_file> level_files() {
  std::vector<level_file> out;
  char path[512];
  internalPath(path, "level0.svg", 0, 0);
  std::ifstream in(path);
  std::stringstream text;
  if (path[0] && in) text << in.rdbuf();
  out.push_back({"level0", text.str()});

  const std::string p0 = "kind=\"player\" player=\"0\"", p1 = "kind=\"player\" player=\"1\"";
  const std::string slider = "kind=\"slider\"", sep = "kind=\"sep\"";
  const std::string immortal = "p_immortal_bullets=\"1\" ";
  const double W = 12800, H = 800;  // the long drawing
  const std::string flat = rect(100, 390, 30, 20, p0) + rect(W - 130, 390, 30, 20, p1);
  const std::string narrow = rect(100, 340, 30, 120, p0) + rect(1150, 340, 30, 120, p1);
  auto copies = [&](int n, double x, double y, double w, double h, double dy,
                    const std::string& kind) {
    std::string rects;
    for (int k = 0; k < n; k++) rects += rect(x, y + k * dy, w, h, kind);
    return rects;
  };
  // Thin sliders across the long drawing, all on one line: 4094 of them with the two
  // players fill the rectangles a level may hold.
  for (int n : {4094, 150})
    out.push_back({"thin-" + std::to_string(n) + "-line",
                   drawing(W, H, "", flat + copies(n, 0, 400, W, 0.01, 0, slider) +
                                         rect(6390, 100, 20, 20))});
  // 25 player boxes on one spot, over 4065 separators of 30 x 30 stacked there.
  std::string crowd;
  for (int k = 0; k < 25; k++) crowd += rect(6000, 385, 30, 30, k % 2 ? p1 : p0);
  out.push_back({"players-25-seps-4065",
                 drawing(W, H, "", crowd + copies(4065, 6000, 385, 30, 30, 0, sep) +
                                       rect(6390, 100, 20, 20))});
  // 510 separators of 1600 x 60 stacked on the band immaterial squares fly along.
  out.push_back(
      {"band-510-seps",
       drawing(W, H,
               immortal + "p_immaterial_bullets=\"1\" p_aim_period_swing=\"0\" "
                          "p_aim_period_offset=\"0\" p_random_spray=\"0\"",
               rect(100, 0, 30, 800, p0) + rect(W - 130, 0, 30, 800, p1) +
                   copies(510, 5600, 370, 1600, 60, 0, sep) + rect(6397.5, 397.5, 5, 5))});
  // 4094 sliders of 12 x 12 touching in one block of 64 x 64 across the first arena.
  std::string block;
  for (int k = 0; k < 4094; k++)
    block += rect(200 + 12 * (k % 64), 16 + 12 * (k / 64), 12, 12, slider);
  out.push_back({"block-4094", drawing(1280, 800, "", narrow + block + rect(1050, 390, 20, 20))});
  // 500 sliders of 30 x 0.3, 0.3 px apart, in the left player's lane above it.
  out.push_back({"lane-500-thin",
                 drawing(1280, 800, "",
                         rect(100, 400, 30, 120, p0) + rect(1150, 340, 30, 120, p1) +
                             copies(500, 100, 50, 30, 0.3, 0.6, slider) +
                             rect(630, 390, 20, 20))});
  // The heaviest the rules take: two sliders of 0.97 of the long drawing over 4 separators
  // as large as it, and 60 more player boxes among 16 separators as large as it.
  out.push_back({"big-sliders-seps-4",
                 drawing(W, H, immortal,
                         flat + rect(0, 12, 0.97 * W, 0.97 * H, slider) +
                             rect(0.03 * W, 12, 0.97 * W, 0.97 * H, slider) +
                             copies(4, 0, 0, W, H, 0, sep) + rect(6390, 100, 20, 20))});
  std::string players;
  for (int k = 0; k < 60; k++)
    players += rect(600 + 380 * (k % 30), 50 + 400 * (k / 30), 30, 30, p0);
  out.push_back({"players-60-seps-16",
                 drawing(W, H, immortal,
                         flat + players + copies(16, 0, 0, W, H, 0, sep) +
                             rect(6390, 100, 20, 20))});
  return out;
}

// One load of the file at path into a world of its own, in ms; the world is then freed.
double load_ms(const std::string& path, std::string* why, bool* accepted) {
  appendLevel(0);
  double t0 = now_s();
  level_idiom* level = load_svg(path, &spaces[0], why);
  double t1 = now_s();
  *accepted = level != nullptr;
  delete level;
  free_worlds();
  return 1000 * (t1 - t0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_LevelLoad(benchmark::State& state, const std::string& dir, const level_file& floor,
                  const level_file& file) {
  surfacew = 1280, surfaceh = 800, aspect = 800.0 / 1280;
  if (floor.svg.empty()) {
    state.SkipWithError("the built-in level file is missing");
    return;
  }
  const std::string floor_path = dir + "/floor.svg", path = dir + "/" + file.name + ".svg";
  std::ofstream(floor_path) << floor.svg;
  std::ofstream(path) << file.svg;
  std::vector<double> loads, floors;
  std::string why, floor_why;
  bool accepted = false, floor_accepted = false;
  level_cost read = {};
  for (auto _ : state) {
    for (int k = 0; k < kRuns; k++) {
      floors.push_back(load_ms(floor_path, &floor_why, &floor_accepted));
      loads.push_back(load_ms(path, &why, &accepted));
      read = level_measured;
    }
  }
  unlink(floor_path.c_str());
  unlink(path.c_str());
  if (!floor_accepted) {
    state.SkipWithError(("the built-in level is refused: " + floor_why).c_str());
    return;
  }
  const double ms = median(loads), floor_ms = median(floors);
  state.SetLabel(file.name + ": " + (accepted ? "accepted" : why));
  state.counters["load_ms"] = ms;
  state.counters["floor_ms"] = floor_ms;
  state.counters["ratio"] = ms / floor_ms;
  state.counters["over_ms"] = ms - floor_ms;
  state.counters["accepted"] = accepted;
  state.counters["sep_entries"] = read.sep_entries;
  state.counters["visits"] = read.visits;
  state.counters["reach_visits"] = read.reach_visits;
  state.counters["reach_seps"] = read.reach_seps;
  state.counters["first_contacts"] = read.first_contacts;
  state.counters["contacts"] = read.contacts;
  state.counters["built"] = read.built;
  state.counters["steps"] = read.steps;
  state.counters["work"] = read.work;
}
}  // namespace

int main(int argc, char** argv) {
  char dir[] = "/tmp/vell-load-XXXXXX";
  if (!mkdtemp(dir)) {
    perror("mkdtemp");
    return 1;
  }
  static const std::vector<level_file> files = level_files();
  static const std::string where = dir;
  for (size_t i = 1; i < files.size(); i++)
    benchmark::RegisterBenchmark(("BM_LevelLoad/" + files[i].name).c_str(), BM_LevelLoad, where,
                                 files[0], files[i])
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rmdir(dir);
  return 0;
}
