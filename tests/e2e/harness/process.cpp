#include "e2e/harness/process.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace e2e {

static std::vector<char*> c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

// Writes on standard error without stdio, which is not safe between fork and exec.
static void say(const char* s) {
  ssize_t written = write(2, s, strlen(s));
  (void)written;
}

// Only async-signal-safe calls between fork and exec: everything is prepared before.
[[noreturn]] static void exec_child(char* const* argv, char* const* envp, const char* cwd,
                                    const char* out_path, const char* err_path, int pass_fd,
                                    pid_t parent) {
  // A test program that crashes or is ended at its time-out takes its game and X server
  // along instead of leaving them running.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
  if (pass_fd == 3) fcntl(3, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
  else if (pass_fd >= 0 && dup2(pass_fd, 3) < 0) _exit(127);
  int in = open("/dev/null", O_RDONLY);
  int out = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open(err_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0) _exit(127);
  if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
  // Nothing else of the harness leaks into the child: not its X connection, not the
  // descriptors of an earlier child.
  close_range(pass_fd >= 0 ? 4 : 3, ~0U, 0);
  if (cwd[0] && chdir(cwd) != 0) _exit(127);
  execvpe(argv[0], argv, envp);
  say("cannot execute ");
  say(argv[0]);
  say("\n");
  _exit(127);
}

pid_t spawn(const std::vector<std::string>& argv, const spawn_options& options) {
  std::vector<char*> args = c_strings(argv);
  std::vector<char*> envp = c_strings(options.env);
  const char* out = options.out_path.empty() ? "/dev/null" : options.out_path.c_str();
  const char* err = options.err_path.empty() ? "/dev/null" : options.err_path.c_str();
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error(std::string("fork: ") + strerror(errno));
  if (pid == 0)
    exec_child(args.data(), envp.data(), options.cwd.c_str(), out, err, options.pass_fd, parent);
  return pid;
}

static double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static int decode(int wstatus) {
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) return -WTERMSIG(wstatus);
  return kTimedOut;
}

int reap(pid_t pid, double timeout_s) {
  double deadline = now_seconds() + timeout_s;
  for (;;) {
    int wstatus = 0;
    pid_t r = waitpid(pid, &wstatus, WNOHANG);
    if (r == pid) return decode(wstatus);
    if (r < 0 && errno != EINTR) throw std::runtime_error(std::string("waitpid: ") + strerror(errno));
    if (now_seconds() >= deadline) return kTimedOut;
    usleep(5000);
  }
}

void kill_and_reap(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGKILL);
  int wstatus;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
}

std::vector<std::string> inherited_env(const std::vector<std::string>& drop) {
  std::vector<std::string> env;
  for (char** e = environ; *e; e++) {
    std::string entry = *e;
    std::string name = entry.substr(0, entry.find('='));
    bool dropped = name.compare(0, 4, "SDL_") == 0;
    for (const std::string& d : drop) dropped = dropped || name == d;
    if (!dropped) env.push_back(entry);
  }
  return env;
}

bool wait_until(const std::function<bool()>& done, double timeout_s) {
  double deadline = now_seconds() + timeout_s;
  for (;;) {
    // A look that began before the deadline may have seen the screen of long before it
    // (a slow screenshot on a loaded machine): only one begun after it settles the wait.
    bool late = now_seconds() >= deadline;
    if (done()) return true;
    if (late) return false;
    usleep(10000);
  }
}

std::string temp_root() {
  const char* t = getenv("TMPDIR");
  return t && t[0] ? t : "/tmp";
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string describe_status(int status) {
  if (status == kTimedOut) return "still running";
  if (status < 0) return "killed by signal " + std::to_string(-status);
  return "exit status " + std::to_string(status);
}

}  // namespace e2e
