// The inputs that once crashed a fuzz target, kept under tests/fuzz/regressions/<target>/
// (play_svg's under load_svg/, whose levels it plays) for the unit tests to replay
// through the same reader.
#ifndef VELL_TEST_FUZZ_REGRESSIONS_H
#define VELL_TEST_FUZZ_REGRESSIONS_H

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

// Paths of the target's regression inputs in name order; none when it has none.
inline std::vector<std::string> fuzz_regressions(const std::string& target) {
  std::vector<std::string> paths;
  std::string dir = std::string(VELL_FUZZ_REGRESSIONS) + "/" + target;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d))
      if (entry->d_name[0] != '.') paths.push_back(dir + "/" + entry->d_name);
    closedir(d);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

#endif
