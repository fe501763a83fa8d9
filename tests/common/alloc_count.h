// Counts operator new while `counting` is on, for tests that a warm path allocates
// nothing. Replaces the global operator new, so include it in one file per program.
#ifndef VELL_TEST_ALLOC_COUNT_H
#define VELL_TEST_ALLOC_COUNT_H

#include <stdlib.h>
#include <atomic>
#include <new>

static std::atomic<bool> counting{false};
static std::atomic<long> allocations{0};

// The replacements pair malloc with free themselves, which the compiler cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  if (counting) allocations++;
  if (void* block = malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
#pragma GCC diagnostic pop

#endif
