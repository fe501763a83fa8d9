/*
 * Turns a printf-style name into a resource path through the platform layer, handing it out only
 * when the resource is found and its path is pure ASCII.
 */
#include "shell/resource.h"

#include <stdio.h>
#include <string.h>

#include "shell/platform.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

void internalPath(char* out, const char* name, int a, int b) {
  char formatted[resource_path_bytes];
  snprintf(formatted, sizeof formatted, name, a, b);
  char path[resource_path_bytes];
  // Emptied first, so both early returns leave ""; the non-ASCII one prints nothing.
  out[0] = 0;
  if (!platform_resource_path(formatted, path, sizeof path)) {
    printf("NOT FOUND %s\n", formatted);
    fflush(stdout);
    return;
  }
  for (const char* c = path; *c; c++)
    if ((unsigned char)*c > 127) return;  // only ASCII paths are handed out
  strcpy(out, path);
}

void liveInternalPath(char* out, const char* name, int a, int b) {
  internalPath(out, name, a, b);
}
