#include "fuzz/support/fuzz_file.h"

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>

static std::set<std::string>* made_files = new std::set<std::string>;

static void remove_fuzz_dir() {
  for (const std::string& f : *made_files) unlink(f.c_str());
  rmdir(fuzz_dir().c_str());
}

const std::string& fuzz_dir() {
  static std::string dir;
  if (dir.empty()) {
    // Memory-backed when there is such a folder: a disk file system may flush a file
    // rewritten in place on every input.
    const char* tmp = getenv("TMPDIR");
    struct stat st;
    if (!tmp || !*tmp)
      tmp = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(tmp) + "/vell-fuzz-XXXXXX";
    if (!mkdtemp(&pattern[0])) {
      perror("mkdtemp");
      abort();
    }
    dir = pattern;
    atexit(remove_fuzz_dir);
  }
  return dir;
}

std::string fuzz_file(const char* name, const uint8_t* data, size_t size) {
  std::string path = fuzz_dir() + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
    perror(path.c_str());
    abort();  // the input never reached the reader: nothing this run says would count
  }
  made_files->insert(path);
  return path;
}
