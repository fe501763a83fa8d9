// Shared by the two level targets: the input becomes the level file of mode 0 and is
// built into the world as a match start builds it, and everything is torn down after.
#ifndef VELL_FUZZ_LEVEL_H
#define VELL_FUZZ_LEVEL_H

#include <stddef.h>
#include <stdint.h>

// Once, from LLVMFuzzerInitialize: works in fuzz_dir() with a 1024 x 768 "window", and
// keeps the level parameters each input starts from.
void fuzz_level_init();

// Writes the input as level0.svg and builds it through the level builder (the built-in
// level stands in for a file that is refused), from the kept parameters.
void fuzz_level_build(const uint8_t* data, size_t size);

// The world's quads as the display pushes them: whole quads only, or every shape after
// a broken one would draw with the wrong corners. Aborts on a broken one.
void fuzz_level_fill_piles();

// Ends the match, its screen, its sounds and the world.
void fuzz_level_end();

#endif
