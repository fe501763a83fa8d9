/*
 * Formats into a fixed stack buffer, then returns a std::string copy.
 */
#include "shell/say.h"

#include <stdarg.h>
#include <stdio.h>

std::string say(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
