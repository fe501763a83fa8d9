#include "shell/bounded_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

bool read_regular_file(const char* path, size_t limit, std::string* out) {
  out->clear();
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (uint64_t)st.st_size > limit) {
    close(fd);
    return false;
  }
  // The size is only a hint (files under /proc give 0, a file can grow): the count of
  // bytes read is what the bound holds to.
  char chunk[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if ((size_t)n > limit - out->size()) {
      ok = false;
      break;
    }
    out->append(chunk, (size_t)n);
  }
  close(fd);
  if (!ok) out->clear();
  return ok;
}
