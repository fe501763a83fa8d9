// The few platform services the shell needs, written for a desktop without bundles.
#ifndef VELL_PLATFORM_H
#define VELL_PLATFORM_H

#include <stddef.h>

// Writes the path of the resource called name into out and returns true when the
// resource folder holds a regular file of exactly that name. Names that are empty or
// hold '/' or ".." are never found, so a name cannot reach outside the folder.
bool platform_resource_path(const char* name, char* out, size_t size);

// The resource folder: "data" beside the running executable, or an installed
// share/vell/data beside its bin folder.
const char* platform_resource_dir();

// Buffer swaps wait for the display refresh: asked before the mode is set, applied after.
void platform_request_swap_interval();
void platform_set_swap_interval();

// The largest value random() returns: random() / random_top is a fraction in [0, 1].
const double random_top = 2147483647.0;

#endif
