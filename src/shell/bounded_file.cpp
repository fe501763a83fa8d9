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
  int err = 0;
  if (fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = ENODEV;
  else if ((uint64_t)st.st_size > limit) err = EFBIG;
  // The size is only a hint (files under /proc give 0, a file can grow): the count of
  // bytes read is what the bound holds to.
  char chunk[65536];
  while (err == 0) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    else if (n == 0) break;
    else if ((size_t)n > limit - out->size()) err = EFBIG;
    else out->append(chunk, (size_t)n);
  }
  close(fd);
  if (err == 0) return true;
  out->clear();
  errno = err;
  return false;
}
