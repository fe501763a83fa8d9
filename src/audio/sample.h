// Sample loader: raw 16-bit sample files, cut into slices by an index file.
#ifndef VELL_SAMPLE_H
#define VELL_SAMPLE_H

#include <vector>

struct audio_sample {
  double* data;  // first sample of the slice, inside the loaded array
  int length;    // samples
};

extern std::vector<audio_sample> snaps_original;
extern std::vector<audio_sample> snaps_underwater;
extern std::vector<audio_sample> snaps_underwater_rev;

// Reads the resource name as signed 16-bit samples in the machine's byte order and
// returns a new array of them as fractions of full scale times gain; *count (when not
// null) gets their number. With skip, or when the file cannot be read, the array is
// empty and the count 0.
double* audio_load(const char* name, int* count, bool skip, double gain);

// Loads sample_name and appends one slice to out for each (start, length) pair of the
// index file index_name: a 32-bit count, then the pairs, in the machine's byte order.
// Pairs outside the loaded samples are dropped; a short index file ends the list.
// The three numbers in the middle are not used.
void sample_populate(const char* sample_name, bool skip, const char* index_name, double,
                     double, int, std::vector<audio_sample>& out);

#endif
