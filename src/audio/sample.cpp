/*
 * Turns raw 16-bit files into arrays of doubles and cuts them into slices. audio_load hands its
 * caller a whole array to own, while sample_populate gives out pointers into one array. Those
 * slices share storage, so no slice's data may be freed by itself.
 */
#include "audio/sample.h"

#include <limits.h>
#include <stdint.h>
#include <stdio.h>

#include "shell/resource.h"

std::vector<audio_sample> snaps_original;
std::vector<audio_sample> snaps_underwater;
std::vector<audio_sample> snaps_underwater_rev;

// The file's samples into a new array; 0 of them when it cannot be read.
static int read_raw(const char* path, int16_t** raw) {
  *raw = nullptr;
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  long size = -1;
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  int n = 0;
  // An odd last byte is left out: 5 bytes make 2 samples.
  if (size > 0 && size / 2 <= INT_MAX && fseek(file, 0, SEEK_SET) == 0) {
    *raw = new int16_t[size / 2];
    n = (int)fread(*raw, 2, size / 2, file);  // fewer when the read fails part way
  }
  fclose(file);
  return n;
}

double* audio_load(const char* name, int* count, bool skip, double gain) {
  char path[resource_path_bytes];
  internalPath(path, name, 0, 0);
  int16_t* raw = nullptr;
  int n = skip ? 0 : read_raw(path, &raw);
  // Allocated even for 0 samples, so the caller has an array to delete in every case.
  double* samples = new double[n];
  for (int i = 0; i < n; i++) samples[i] = raw[i] / 32767.0 * gain;
  delete[] raw;
  if (count) *count = n;
  return samples;
}

void sample_populate(const char* sample_name, bool skip, const char* index_name, double,
                     double, int, std::vector<audio_sample>& out) {
  int count = 0;
  double* samples = audio_load(sample_name, &count, skip, 1.0);
  size_t kept = 0;
  char path[resource_path_bytes];
  FILE* index = nullptr;
  if (count > 0) {
    internalPath(path, index_name, 0, 0);
    index = fopen(path, "rb");
  }
  int32_t n = 0;
  if (index && fread(&n, 4, 1, index) == 1) {
    for (int32_t k = 0; k < n; k++) {
      int32_t pair[2];
      if (fread(pair, 4, 2, index) != 2) break;
      int32_t start = pair[0], length = pair[1];
      // Summed in 64 bits, as start + length can overflow 32. With count 100, the pair (90, 10)
      // stays and (90, 11) goes.
      if (start < 0 || length < 0 || (int64_t)start + length > count) continue;
      out.push_back(audio_sample{samples + start, length});
      kept++;
    }
  }
  if (index) fclose(index);
  if (kept == 0) delete[] samples;  // no slice points into it
}
