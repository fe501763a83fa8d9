// Start-up: the time from starting the game to its first frame on the screen, against
// a bare SDL program that opens the same full-screen GL window and swaps once. Both run
// with a preloaded probe that notes when their first buffer swap has reached the X
// server and ends them there; the time runs from just before the fork. The two take
// turns, after one unmeasured run each to fill the file cache; the counters are the
// medians, and ratio is the game's median over the bare one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

extern char** environ;

namespace {

double now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// Runs program in folder dir with the probe and returns the milliseconds to its first
// swap, or a negative number when it never swapped within 20 s.
double time_to_first_swap(const char* program, const std::string& dir) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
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
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    dup2(fds[1], 3);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execve(program, argv, envp.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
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
  if (line.empty()) return -1;
  return (atof(line.c_str()) - start) / 1e6;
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
  bool warm = false;
  for (auto _ : state) {
    if (!warm) {
      time_to_first_swap(game_path, dir);
      time_to_first_swap(bare_path, dir);
      warm = true;
    }
    double g = time_to_first_swap(game_path, dir);
    double b = time_to_first_swap(bare_path, dir);
    if (g < 0 || b < 0) {
      state.SkipWithError(g < 0 ? "the game showed no frame" : "the bare window showed no frame");
      break;
    }
    game.push_back(g);
    bare.push_back(b);
  }
  std::string cleanup = std::string("rm -rf ") + dir;
  if (system(cleanup.c_str()) != 0) {
  }
  if (game.empty()) return;
  state.counters["game_ms"] = median(game);
  state.counters["bare_ms"] = median(bare);
  state.counters["ratio"] = median(game) / median(bare);
}
BENCHMARK(BM_Startup)->Iterations(15)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
