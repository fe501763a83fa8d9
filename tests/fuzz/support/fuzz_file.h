// Shared by the fuzz targets: the readers under test take paths, so each input is
// written to a file first.
#ifndef VELL_FUZZ_FILE_H
#define VELL_FUZZ_FILE_H

#include <stddef.h>
#include <stdint.h>
#include <string>

// A private folder under $TMPDIR (else /dev/shm or /tmp), made on first use and removed
// at exit.
const std::string& fuzz_dir();

// Writes the input to the file called name in fuzz_dir(), replacing what was there, and
// returns its path.
std::string fuzz_file(const char* name, const uint8_t* data, size_t size);

#endif
