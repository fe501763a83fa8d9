// Fatal-error screens: the last stop for a data file or state the program cannot do
// without. Neither returns; the process ends with status 1.
#ifndef VELL_BOMBBOX_H
#define VELL_BOMBBOX_H

#include <string>

[[noreturn]] void BombBox(std::string message);
// "Could not open file:" and the path, or a plain notice for an empty path (what the
// resource look-up gives for a name it did not find).
[[noreturn]] void FileBombBox(std::string path);

#endif
