// Child processes for the harness: start with an explicit argv and environment, reap
// with a time-out, end by pid. Private to the harness.
#ifndef VELL_E2E_PROCESS_H
#define VELL_E2E_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "e2e/harness/harness.h"

namespace e2e {

struct spawn_options {
  std::vector<std::string> env;  // "NAME=value" entries: the child's whole environment
  std::string cwd;               // working directory; empty keeps the harness's
  std::string out_path;          // file for standard output; empty means /dev/null
  std::string err_path;          // file for standard error; empty means /dev/null
  int pass_fd = -1;              // a descriptor the child keeps, as its fd 3
};

// Starts argv[0] (searched on PATH when it has no '/'); throws when fork fails.
// A program that cannot be executed exits with status 127.
pid_t spawn(const std::vector<std::string>& argv, const spawn_options& options);

// Reaps pid within timeout_s seconds: its exit status, -signal when a signal ended
// it, or kTimedOut when it is still running.
int reap(pid_t pid, double timeout_s);

// Ends pid with SIGKILL and reaps it.
void kill_and_reap(pid_t pid);

// The folder for temporary files: $TMPDIR, else /tmp.
std::string temp_root();

// The whole content of a file; "" when it cannot be read.
std::string read_file(const std::string& path);

// The harness's environment without the named variables and every SDL_ variable.
std::vector<std::string> inherited_env(const std::vector<std::string>& drop);

}  // namespace e2e

#endif
