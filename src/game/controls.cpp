#include "game/controls.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "shell/bounded_file.h"
#include "shell/shell.h"

control_handler::control_handler(int device) {
  controls.device = device;
}

control_record defaults[2];
control_record file_defaults[2];
std::string file_jnames[2];
std::string file_skipped[2];
const int32_t controls_file_version = 1;
const char* controls_file_name = "controls.obj";

// The file is little-endian whatever the machine, one field at a time.
static void write_i32(std::ostream& out, int32_t v) {
  uint32_t u = (uint32_t)v;
  char b[4] = {(char)(u & 0xFF), (char)((u >> 8) & 0xFF), (char)((u >> 16) & 0xFF),
               (char)((u >> 24) & 0xFF)};
  out.write(b, 4);
}

static bool read_i32(std::istream& in, int32_t* v) {
  unsigned char b[4];
  if (!in.read((char*)b, 4)) return false;
  *v = (int32_t)((uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) |
                 ((uint32_t)b[3] << 24));
  return true;
}

static void write_record(std::ostream& out, const control_record& r) {
  write_i32(out, r.device);
  char flag[4] = {(char)(r.single_fire ? 1 : 0), 0, 0, 0};  // flag and three reserved bytes
  out.write(flag, 4);
  for (const single_control& b : r.bindings) {
    write_i32(out, b.key);
    write_i32(out, b.button);
    write_i32(out, b.axis);
    write_i32(out, b.hat);
  }
}

static bool read_record(std::istream& in, control_record* r) {
  control_record got;
  unsigned char flag[4];
  if (!read_i32(in, &got.device) || !in.read((char*)flag, 4)) return false;
  got.single_fire = flag[0] != 0;
  for (single_control& b : got.bindings)
    if (!read_i32(in, &b.key) || !read_i32(in, &b.button) || !read_i32(in, &b.axis) ||
        !read_i32(in, &b.hat))
      return false;
  *r = got;
  return true;
}

void s_bwrites(std::ostream& out, std::string s) {
  write_i32(out, (int32_t)s.size());
  out.write(s.data(), s.size());
}

// Reads a length-prefixed name. A name longer than max_joystick_name is skipped whole and
// read as "" with *skipped set, so what follows stays aligned; a negative length, or one
// that runs past the end of the file, fails the read.
static bool read_name(std::istream& in, std::string* name, bool* skipped) {
  *skipped = false;
  name->clear();
  int32_t n;
  if (!read_i32(in, &n)) return false;
  std::streampos here = in.tellg();
  in.seekg(0, std::ios::end);
  std::streamoff left = in.tellg() - here;
  in.seekg(here);
  if (n < 0 || n > left) return false;
  if (n > max_joystick_name) {
    *skipped = true;
    in.seekg(n, std::ios::cur);
    return (bool)in;
  }
  name->resize(n);
  return (bool)in.read(&(*name)[0], n);
}

std::string s_breads(std::ifstream& in) {
  std::string name;
  bool skipped;
  if (!read_name(in, &name, &skipped)) in.setstate(std::ios::failbit);
  return name;
}

// A write may take only part of the bytes, or be cut short by a signal.
static bool write_all(int fd, const std::string& bytes) {
  const char* at = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    at += n;
    left -= (size_t)n;
  }
  return true;
}

// Gives up a save before its rename: closes fd (unless -1), removes the temporary and
// keeps errno of the call that failed.
static bool drop_temporary(const std::string& tmp, int fd) {
  int err = errno;
  if (fd >= 0) close(fd);
  unlink(tmp.c_str());
  errno = err;
  return false;
}

// The mode the saved file takes: an old regular file's permission bits, so that a file
// the player made private stays private (never its set-id bits), else the mode of any
// new file. A link is replaced, not followed, so its target's mode is not asked.
static mode_t saved_mode(const char* name) {
  struct stat st;
  if (lstat(name, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes the file beside the old one under a name nobody can have planted and renames it
// over the old one: a link in the folder is replaced, never followed, and a failed save
// leaves the old file as it was. name is in the working directory. False with errno set
// by the call that failed.
static bool replace_file(const char* name, const std::string& bytes) {
  std::string tmp = std::string(name) + ".XXXXXX";
  mode_t mode = saved_mode(name);
  int fd = mkstemp(&tmp[0]);
  if (fd < 0) return false;
  // Past a file-size limit (ulimit -f) a write raises SIGXFSZ, which ends the game by
  // default; ignored, the write fails with EFBIG instead, as any failed save.
  struct sigaction ignore = {}, old;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &old);
  // mkstemp makes the file private.
  bool written = fchmod(fd, mode) == 0 && write_all(fd, bytes) && fsync(fd) == 0;
  int err = errno;
  sigaction(SIGXFSZ, &old, nullptr);
  errno = err;
  if (!written) return drop_temporary(tmp, fd);
  if (close(fd) != 0 || rename(tmp.c_str(), name) != 0) return drop_temporary(tmp, -1);
  // Once renamed the new file is the save, whatever follows. Syncing the folder makes the
  // rename last through a crash; a folder the player may not read cannot be opened for
  // it, and a file system that cannot sync a folder says EINVAL: the save stands.
  int dir = open(".", O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

bool save_controls() {
  std::ostringstream out;
  write_i32(out, controls_file_version);
  for (int p = 0; p < 2; p++) {
    if (!file_skipped[p].empty()) {
      out << file_skipped[p];
      continue;
    }
    s_bwrites(out, file_defaults[p].device >= 0 ? file_jnames[p] : std::string());
    write_record(out, file_defaults[p]);
  }
  if (replace_file(controls_file_name, out.str())) return true;
  fprintf(stderr, "Couldn't save %s: %s\n", controls_file_name, strerror(errno));
  return false;
}

// Far more than two records with names of the longest kind, yet a file that never ends
// (a link to a device) or a FIFO is given up at once.
static const size_t controls_max_bytes = 1 << 20;

void load_controls() {
  std::string bytes;
  if (!read_regular_file(controls_file_name, controls_max_bytes, &bytes)) return;
  std::istringstream in(bytes);
  int32_t version;
  if (!read_i32(in, &version) || version != controls_file_version) return;
  for (int p = 0; p < 2; p++) {
    std::streamoff start = in.tellg();
    std::string name;
    bool skipped;
    control_record r;
    if (!read_name(in, &name, &skipped) || !read_record(in, &r)) return;
    file_jnames[p] = name;
    file_defaults[p] = r;
    file_skipped[p].clear();
    if (skipped) {  // its joystick cannot be known
      file_skipped[p] = bytes.substr(start, (std::streamoff)in.tellg() - start);
      continue;
    }
    auto found = name.empty() ? joysticks_by_name.end() : joysticks_by_name.find(name);
    bool present = found != joysticks_by_name.end();
    if (present) file_defaults[p].device = found->second;
    if (present || file_defaults[p].device == DEVICE_KEYBOARD) defaults[p] = file_defaults[p];
  }
}

void push_controls(int player) {
  file_defaults[player] = defaults[player];
  file_skipped[player].clear();
  int device = defaults[player].device;
  bool known = device >= 0 && device < (int)joysticks.size();
  file_jnames[player] = known ? joysticks[device].name : std::string();
}
