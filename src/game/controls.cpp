#include "game/controls.h"

#include <stdio.h>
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
const int32_t controls_file_version = 1;
const char* controls_file_name = "controls.obj";

// The file is little-endian whatever the machine, one field at a time.
static void write_i32(std::ofstream& out, int32_t v) {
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

static void write_record(std::ofstream& out, const control_record& r) {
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

void s_bwrites(std::ofstream& out, std::string s) {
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

void save_controls() {
  // Written beside the old file and renamed over it, so a failed save keeps it.
  std::string tmp = std::string(controls_file_name) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    write_i32(out, controls_file_version);
    for (int p = 0; p < 2; p++) {
      s_bwrites(out, file_defaults[p].device >= 0 ? file_jnames[p] : std::string());
      write_record(out, file_defaults[p]);
    }
    out.flush();
    if (!out) {
      out.close();
      remove(tmp.c_str());
      return;
    }
  }
  if (rename(tmp.c_str(), controls_file_name) != 0) remove(tmp.c_str());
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
    std::string name;
    bool skipped;
    control_record r;
    if (!read_name(in, &name, &skipped) || !read_record(in, &r)) return;
    file_jnames[p] = name;
    file_defaults[p] = r;
    if (skipped) continue;  // its joystick cannot be known
    auto found = name.empty() ? joysticks_by_name.end() : joysticks_by_name.find(name);
    bool present = found != joysticks_by_name.end();
    if (present) file_defaults[p].device = found->second;
    if (present || file_defaults[p].device == DEVICE_KEYBOARD) defaults[p] = file_defaults[p];
  }
}

void push_controls(int player) {
  file_defaults[player] = defaults[player];
  int device = defaults[player].device;
  bool known = device >= 0 && device < (int)joysticks.size();
  file_jnames[player] = known ? joysticks[device].name : std::string();
}
