/*
 * Finds the data directory relative to the running executable, resolves resource names inside it,
 * and asks SDL for buffer swaps in step with the display.
 */
#include "shell/platform.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

static bool is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static bool find_resource_dir(char* out, size_t size) {
  char exe[PATH_MAX];
  // readlink writes no terminator, so one byte is kept free for the null added below.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return false;
  exe[n] = 0;
  char* slash = strrchr(exe, '/');
  if (!slash) return false;
  *slash = 0;
  const char* candidates[] = {"%s/data", "%s/../share/vell/data"};
  // For /usr/bin/vell this tries /usr/bin/data, then /usr/bin/../share/vell/data; a path cut short
  // by size is passed over.
  for (const char* pattern : candidates) {
    int len = snprintf(out, size, pattern, exe);
    if (len > 0 && (size_t)len < size && is_directory(out)) return true;
  }
  return false;
}

// The search runs once and a failure is remembered too, so a directory created later is not
// noticed.
const char* platform_resource_dir() {
  static char dir[PATH_MAX];
  static bool looked = false;
  static bool found = false;
  if (!looked) {
    found = find_resource_dir(dir, sizeof dir);
    looked = true;
  }
  return found ? dir : NULL;
}

bool platform_resource_path(const char* name, char* out, size_t size) {
  // Only plain file names pass; any name containing two dots in a row is refused, even a..b.
  if (!name[0] || strchr(name, '/') || strstr(name, "..")) return false;
  const char* dir = platform_resource_dir();
  if (!dir) return false;
  int len = snprintf(out, size, "%s/%s", dir, name);
  if (len < 0 || (size_t)len >= size) return false;
  struct stat st;
  return stat(out, &st) == 0 && S_ISREG(st.st_mode);
}

void platform_request_swap_interval() {
  SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
}

void platform_set_swap_interval() {
  // SDL's attribute, asked before the mode was set, already did the work; a driver
  // that does not support it is left as it is, without a word.
}
