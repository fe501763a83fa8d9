// Whole-file reads from the working directory: regular files only, within a bound, and
// never an open that waits.
#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "shell/bounded_file.h"

namespace {

class BoundedFile : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    dir = ::testing::TempDir() + "vell-bounded-XXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  }
  void TearDown() override {
    for (const char* name : {"file", "fifo", "zero", "folder"}) {
      std::string p = dir + "/" + name;
      unlink(p.c_str());
      rmdir(p.c_str());
    }
    rmdir(dir.c_str());
  }
  std::string path(const char* name) const { return dir + "/" + name; }
};

TEST_F(BoundedFile, ReadsARegularFileWithinItsBound) {
  FILE* f = fopen(path("file").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite("0123456789", 1, 10, f);
  fclose(f);
  std::string got = "stale";
  EXPECT_TRUE(read_regular_file(path("file").c_str(), 10, &got));
  EXPECT_EQ(got, "0123456789");
  EXPECT_FALSE(read_regular_file(path("file").c_str(), 9, &got));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(got, "");
  EXPECT_FALSE(read_regular_file(path("missing").c_str(), 10, &got));
}

// A FIFO with no writer would block a plain open for ever; a device never ends; neither
// they nor a folder is read.
TEST_F(BoundedFile, OtherKindsOfFileCountAsAbsent) {
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", path("zero").c_str()), 0);
  ASSERT_EQ(mkdir(path("folder").c_str(), 0700), 0);
  for (const char* name : {"fifo", "zero", "folder"}) {
    std::string got;
    EXPECT_FALSE(read_regular_file(path(name).c_str(), 1 << 20, &got)) << name;
    EXPECT_EQ(errno, ENODEV) << name;
    EXPECT_EQ(got, "") << name;
  }
}

// Files under /proc give a size of 0: the bound holds to the bytes read.
TEST_F(BoundedFile, AFileUnderProcIsReadWholeThoughItStatsAsEmpty) {
  struct stat st;
  ASSERT_EQ(stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  std::string got;
  EXPECT_TRUE(read_regular_file("/proc/self/status", 1 << 20, &got));
  EXPECT_EQ(got.compare(0, 5, "Name:"), 0) << got;
  EXPECT_FALSE(read_regular_file("/proc/self/status", 8, &got));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(got, "");
}

}  // namespace
