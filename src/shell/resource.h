// Resource look-up: a data file's name to its path.
#ifndef VELL_RESOURCE_H
#define VELL_RESOURCE_H

// The size of every buffer that holds a resource path.
const int resource_path_bytes = 512;

// out is a buffer of resource_path_bytes; name is a printf pattern formatted with a and
// b. On return out holds the resource's path, or "" after "NOT FOUND <name>" on
// standard output.
void internalPath(char* out, const char* name, int a, int b);
void liveInternalPath(char* out, const char* name, int a, int b);

#endif
