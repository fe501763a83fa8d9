/*
 * Writes small raw sample and index files into the resource folder, loads them by name, and checks
 * the scaled values, the counts and the slices cut from them. The fixture records the path of each
 * file it writes and removes them all after the test. Loaded arrays belong to the test, which
 * frees them with delete[].
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "audio/sample.h"
#include "shell/platform.h"

namespace {

// Sample and index files written into the resource folder for one test, under names
// no other test program uses at the same time.
class SampleFiles : public testing::Test {
 protected:
  // Creates nothing by itself, which is how the cases with a missing file get a name that does not
  // exist.
  std::string name(const char* what) {
    return "test-audio-" + std::to_string(getpid()) + "-" + what;
  }
  // Returns the bare name, as the loaders look it up in the resource folder. Writing the same name
  // again replaces the contents, as the index loop below relies on.
  std::string write(const char* what, const void* bytes, size_t size) {
    std::string n = name(what);
    std::string path = std::string(platform_resource_dir()) + "/" + n;
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
      // A size of zero still leaves an empty file behind, and the data pointer of an empty vector,
      // which may be null, stays out of fwrite.
      if (size) fwrite(bytes, 1, size, f);
      fclose(f);
    }
    written.push_back(path);
    return n;
  }
  std::string write_index(const char* what, const std::vector<int32_t>& words) {
    return write(what, words.data(), words.size() * 4);
  }
  // A fatal failure here keeps the test body from running, so write() never builds a path from
  // null.
  void SetUp() override { ASSERT_NE(platform_resource_dir(), nullptr); }
  void TearDown() override {
    for (const std::string& path : written) remove(path.c_str());
  }
  std::vector<std::string> written;
};

}  // namespace

TEST_F(SampleFiles, LoadsFractionsOfFullScale) {
  const int16_t raw[] = {32767, -32768, 0, 16384, 7};
  std::string file = write("raw", raw, sizeof raw - 1);  // an odd last byte is ignored
  int count = -1;
  double* samples = audio_load(file.c_str(), &count, false, 0.5);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(samples[0], 0.5);
  // The divisor is 32767, so the lowest sample lands just beyond the scale, at about -0.500015.
  EXPECT_EQ(samples[1], -32768 / 32767.0 * 0.5);
  EXPECT_EQ(samples[2], 0.0);
  EXPECT_EQ(samples[3], 16384 / 32767.0 * 0.5);
  delete[] samples;
  delete[] audio_load(file.c_str(), nullptr, false, 1.0);  // the count is optional
}

TEST_F(SampleFiles, NothingToLoadGivesEmptyArray) {
  const int16_t raw[] = {1, 2, 3};
  std::string file = write("raw", raw, sizeof raw);
  std::string one_byte = write("odd", raw, 1);
  std::string empty = write("empty", raw, 0);
  struct load_case {
    const char* name;
    std::string file;
    bool skip;
  };
  const load_case cases[] = {
      {"skipped", file, true},
      {"missing", name("missing"), false},
      {"one byte", one_byte, false},
      {"empty", empty, false},
  };
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts at a value no load gives, so a count left unwritten is noticed.
    int count = -1;
    double* samples = audio_load(c.file.c_str(), &count, c.skip, 1.0);
    EXPECT_NE(samples, nullptr);
    EXPECT_EQ(count, 0);
    delete[] samples;
  }
}

TEST_F(SampleFiles, IndexCutsSlicesInsideTheSamples) {
  int16_t raw[10];
  for (int i = 0; i < 10; i++) raw[i] = (int16_t)(i * 1000);
  std::string file = write("raw", raw, sizeof raw);
  const audio_sample before = {nullptr, 99};

  struct index_case {
    const char* name;
    std::vector<int32_t> words;
    std::vector<std::pair<int, int>> slices;  // (start, length) kept, in order
  };
  // The first word is the number of slices, then come pairs of start and length. With ten samples,
  // 6 + 4 ends exactly at the end and is kept, while 8 + 3 = 11 is dropped. INT32_MAX + 1 would
  // not fit a 32-bit sum. The short index promises three pairs but holds one and a half.
  const index_case cases[] = {
      {"all inside", {3, 0, 4, 6, 4, 9, 0}, {{0, 4}, {6, 4}, {9, 0}}},
      {"outside dropped",
       {6, 0, 2, -1, 2, 3, -1, 8, 3, INT32_MAX, 1, 5, 5},
       {{0, 2}, {5, 5}}},
      {"short index", {3, 0, 1, 2}, {{0, 1}}},
      {"empty index", {}, {}},
      {"nothing kept", {1, 20, 1}, {}},
  };
  for (const index_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string index = write_index("index", c.words);
    std::vector<audio_sample> out = {before};
    sample_populate(file.c_str(), false, index.c_str(), 0, 0, 0, out);
    ASSERT_EQ(out.size(), c.slices.size() + 1);
    EXPECT_EQ(out[0].length, 99);  // what was there stays
    for (size_t k = 0; k < c.slices.size(); k++) {
      EXPECT_EQ(out[k + 1].length, c.slices[k].second);
      // The slices point into one shared array, so the distance from the first slice, which starts
      // at 0, is the start of this one.
      EXPECT_EQ(out[k + 1].data - out[1].data, c.slices[k].first);
    }
    if (out.size() > 1) {
      // In the short index case this lies past the slice of one sample, but still inside the
      // shared array.
      EXPECT_EQ(out[1].data[1], 1000 / 32767.0);
      delete[] out[1].data;  // every case keeps its first slice at sample 0
    }
  }

  struct unchanged_case {
    const char* name;
    std::string samples, index;
    bool skip;
  };
  // A valid index that would add one slice, so an unchanged list comes from the skip or the
  // missing file alone.
  std::string index = write_index("index", {1, 0, 4});
  const unchanged_case unchanged[] = {
      {"skipped", file, index, true},
      {"missing samples", name("missing"), index, false},
      {"missing index", file, name("missing"), false},
  };
  for (const unchanged_case& c : unchanged) {
    SCOPED_TRACE(c.name);
    std::vector<audio_sample> out = {before};
    sample_populate(c.samples.c_str(), c.skip, c.index.c_str(), 0, 0, 0, out);
    EXPECT_EQ(out.size(), 1u);
  }
}
