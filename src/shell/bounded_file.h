// Files read whole, with a bound, from places a player controls (the working directory).
// A FIFO there would block the open until a writer came, and a device such as /dev/zero
// never ends, so only regular files are read, and never more than the bound.
#ifndef VELL_BOUNDED_FILE_H
#define VELL_BOUNDED_FILE_H

#include <stddef.h>

#include <string>

// Reads the file at path into *out. False, with *out empty, when it cannot be opened,
// is not a regular file (a FIFO, a device or a folder counts as absent), fails to read,
// or holds more than limit bytes; the open never blocks, and reading stops as soon as
// the bound is passed. errno then says which: EFBIG for more than limit bytes (what
// stat says of the size or, as of files under /proc, what the reads gave), ENODEV for a
// file that is not regular, else that of the call that failed.
bool read_regular_file(const char* path, size_t limit, std::string* out);

#endif
