// The game itself in a dense match, as a new player would meet it: the built-in level 0
// with immortal bullets fired every 0.02 s to 0.01 s (so one on every frame of play),
// sound on through SDL's disk driver, in a 1280 x 800 window on the end-to-end harness's
// own Xvfb. The preloaded probe logs every swap. Every frame of play fires one bullet
// until the world holds world_max_bullets, and none leaves, so the live count is the
// frames since the match screen appeared less its get-ready second (within the few
// frames the screen reader takes to see it), up to the cap. fps is measured while that
// count goes through 200, 500 and 1000 (100 either side), and over 200 frames at the cap
// once it has held there for 100, each set against the loop's cap (a frame after more
// than 12 ms: 1000 / 13 fps). Where perf can sample, it records the main thread over the
// frames about 1000 and share_* are the parts of its samples in Chipmunk, Mesa (llvmpipe
// and its JIT code), the game's own code, the kernel and the C libraries.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/play_support.h"
#include "game/world.h"
#include "shell/resource.h"

namespace {

const int kReadyFrames = 81;  // the get-ready phase: frames 0 to 80 of the match screen
const double kCapFps = 1000.0 / 13;
const int kProfiled = 1000;  // the live count perf samples about

// One measurement: fps while the frames of play go from `from` to `to`.
struct window {
  int bullets;
  long from, to;
  double fps = 0;
};

double now_s() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// Level 0 with dense, immortal fire and a long match; "" when its form has changed.
std::string dense_level() {
  char path[512];
  internalPath(path, "level0.svg", 0, 0);
  std::ifstream in(path);
  if (!path[0] || !in) return "";
  std::stringstream text;
  text << in.rdbuf();
  std::string svg = text.str();
  const char* const changes[][2] = {{"p_immortal_bullets=", "\"1\""},
                                    {"p_bullet_period_start=", "\"0.02\""},
                                    {"p_bullet_period_end=", "\"0.01\""},
                                    {"p_match_length=", "\"120\""}};
  for (const auto& change : changes) {
    size_t at = svg.find(change[0]);
    if (at == std::string::npos) return "";
    size_t value = at + strlen(change[0]), end = svg.find('"', value + 1);
    if (end == std::string::npos) return "";
    svg.replace(value, end + 1 - value, change[1]);
  }
  return svg;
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

// The swaps logged so far: their count, and the time of the last in seconds.
size_t swaps_so_far(const std::string& log, double* last) {
  std::ifstream in(log);
  std::string line;
  size_t n = 0;
  while (std::getline(in, line))
    if (!line.empty()) {
      n++;
      *last = atof(line.c_str()) / 1e9;
    }
  return n;
}

void BM_DenseMatch(benchmark::State& state) {
  std::string svg = dense_level();
  if (svg.empty()) {
    state.SkipWithError("the built-in level file is missing or changed its form");
    return;
  }
  std::vector<window> windows;
  for (int n : {200, 500, kProfiled}) windows.push_back({n, n - 100L, n + 100L});
  windows.push_back({world_max_bullets, world_max_bullets + 100L, world_max_bullets + 300L});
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
      double last = 0, from_time = 0;
      size_t start_frame = swaps_so_far(log, &last), from_frame = 0;
      pid_t recorder = -1;
      size_t next = 0;
      bool inside = false;  // between the current window's from and to
      double begin = now_s();
      while (next < windows.size() && now_s() - begin < 240 && p.game.running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        size_t frames = swaps_so_far(log, &last);
        long played = (long)(frames - start_frame) - kReadyFrames;
        window& w = windows[next];
        if (!inside && played >= w.from) {
          inside = true;
          from_frame = frames;
          from_time = last;
          if (perf && w.bullets == kProfiled)
            recorder = spawn({"perf", "record", "-q", "-o", "perf.data", "-t",
                              std::to_string(p.game.pid())},
                             dir);
        } else if (inside && played >= w.to) {
          w.fps = (frames - from_frame) / (last - from_time);
          inside = false;
          next++;
          if (recorder > 0) {
            kill(recorder, SIGINT);
            waitpid(recorder, nullptr, 0);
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
}  // namespace

BENCHMARK_MAIN();
