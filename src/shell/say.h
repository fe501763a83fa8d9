// One phrase for a person, formatted as printf formats: the reasons the readers and the
// level rules give. Phrases are short; one past 255 bytes is cut there.
#ifndef VELL_SAY_H
#define VELL_SAY_H

#include <string>

std::string say(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
