// Start-up: the time from starting the game to its first frame on the screen, against
// a bare SDL program that opens the same full-screen GL window and swaps once. Both run
// with a preloaded probe that notes when their first buffer swap has reached the X
// server and ends them there; the time runs from just before the fork. The two take
// turns, after one unmeasured run each to fill the file cache; the counters are the
// medians, and ratio is the game's median over the bare one. first_frame_px is how many
// pixels the game's first frame lit: the logo's first glyph, not a fatal screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

struct first_frame {
  double ms = -1;  // from the fork to the first swap; negative: no swap within 20 s
  long lit = -1;   // pixels of that frame that are not black
};

// Runs program in folder dir with the probe; what it wrote on standard error goes to
// dir/stderr.txt.
first_frame time_to_first_swap(const char* program, const std::string& dir) {
  first_frame result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    std::string entry = *e;
    if (entry.rfind("SDL_", 0) == 0 || entry.rfind("LD_PRELOAD=", 0) == 0) continue;
    env.push_back(entry);
  }
  env.push_back("LD_PRELOAD=" VELL_SWAP_PROBE);
  env.push_back("VELL_SWAP_FD=3");
  env.push_back("SDL_AUDIODRIVER=dummy");  // no sound device here; the game opens one
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(&entry[0]);
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(program), nullptr};

  double start = now_ns();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    dup2(fds[1], 3);
    close(fds[0]);
    execve(program, argv, envp.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return result;
  }
  std::string line;
  pollfd p = {fds[0], POLLIN, 0};
  while (poll(&p, 1, 20000) > 0) {
    char buffer[64];
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, (size_t)n);
  }
  close(fds[0]);
  kill(pid, SIGKILL);  // already gone when it swapped; this ends a hung one
  waitpid(pid, nullptr, 0);
  double swapped = 0;
  std::istringstream fields(line);
  if (fields >> swapped >> result.lit) result.ms = (swapped - start) / 1e6;
  return result;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_Startup(benchmark::State& state) {
  if (!getenv("DISPLAY")) {
    state.SkipWithError("no X display to start the programs on");
    return;
  }
  // A fresh working folder: no controls or level files of an earlier run.
  char dir[] = "/tmp/vell-startup-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const char* game_path = VELL_GAME;
  const char* bare_path = VELL_BARE_WINDOW;
  std::vector<double> game, bare;
  long lit = -1;
  bool warm = false;
  for (auto _ : state) {
    if (!warm) {
      time_to_first_swap(game_path, dir);
      time_to_first_swap(bare_path, dir);
      warm = true;
    }
    first_frame g = time_to_first_swap(game_path, dir);
    std::string err = read_file(std::string(dir) + "/stderr.txt");
    first_frame b = time_to_first_swap(bare_path, dir);
    const char* failed = nullptr;
    if (g.ms < 0) failed = "the game showed no frame";
    else if (err.find("FATAL") != std::string::npos) failed = "the game stopped on a fatal error";
    else if (g.lit <= 0) failed = "the game's first frame is black";
    else if (b.ms < 0) failed = "the bare window showed no frame";
    if (failed) {
      state.SkipWithError(failed);
      break;
    }
    game.push_back(g.ms);
    bare.push_back(b.ms);
    lit = g.lit;
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  if (game.size() != (size_t)state.iterations()) return;
  state.counters["game_ms"] = median(game);
  state.counters["bare_ms"] = median(bare);
  state.counters["ratio"] = median(game) / median(bare);
  state.counters["first_frame_px"] = (double)lit;
}
BENCHMARK(BM_Startup)->Iterations(15)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
