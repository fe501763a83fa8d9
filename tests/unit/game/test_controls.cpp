#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "game/controls.h"
#include "game/program.h"
#include "shell/shell.h"
#include "unit/fuzz_regressions.h"

namespace {

typedef std::vector<unsigned char> bytes;

void put32(bytes& b, int32_t v) {
  for (int i = 0; i < 4; i++) b.push_back((unsigned char)((uint32_t)v >> (8 * i)));
}

void put_record(bytes& b, int32_t device, uint8_t single_fire, int32_t first_key) {
  put32(b, device);
  b.push_back(single_fire);
  b.push_back(0xEE);  // reserved bytes are ignored when read
  b.push_back(0xEE);
  b.push_back(0xEE);
  for (int i = 0; i < BIND_COUNT; i++) {
    put32(b, i == 0 ? first_key : 1000 + i);
    put32(b, -1);
    put32(b, i == 1 ? 2 : -1);
    put32(b, -1);
  }
}

void put_name(bytes& b, const std::string& name) {
  put32(b, (int32_t)name.size());
  b.insert(b.end(), name.begin(), name.end());
}

bytes read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const char* path, const bytes& b) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char*)b.data(), b.size());
}

// The names in a folder, sorted, without "." and "..".
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool is_regular(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 && S_ISREG(st.st_mode);
}

mode_t permissions(const char* path) {
  struct stat st;
  return lstat(path, &st) == 0 ? st.st_mode & 0777 : 0;
}

mode_t mode_bits(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// While it lasts the working directory may be written and entered but not read. Root
// puts aside the two capabilities that pass over a folder's mode.
class unreadable_folder {
 public:
  unreadable_folder() {
    if (syscall(SYS_capget, &head, held) != 0) return;
    __user_cap_data_struct fewer[2] = {held[0], held[1]};
    fewer[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
    dropped = syscall(SYS_capset, &head, fewer) == 0;
    chmod(".", 0333);
  }
  ~unreadable_folder() {
    chmod(".", 0700);
    if (dropped) syscall(SYS_capset, &head, held);
  }

 private:
  __user_cap_header_struct head = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct held[2] = {};
  bool dropped = false;
};

// Each test runs in a fresh working directory with the state program_init leaves
// before it reads the file.
class ControlsFile : public ::testing::Test {
 protected:
  std::string dir, old;
  void SetUp() override {
    char cwd[4096];
    old = getcwd(cwd, sizeof cwd);
    dir = ::testing::TempDir() + "controls-XXXXXX";
    ASSERT_TRUE(mkdtemp(&dir[0]));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    for (int p = 0; p < 2; p++) {
      defaults[p] = control_record();
      file_defaults[p] = control_record();
      file_defaults[p].device = DEVICE_NEVER_SET;
      file_jnames[p].clear();
      file_skipped[p].clear();
    }
    set_default_bindings();
    joysticks.clear();
    joysticks_by_name.clear();
  }
  void TearDown() override {
    for (const std::string& name : entries(".")) remove(name.c_str());
    ASSERT_EQ(chdir(old.c_str()), 0);
    rmdir(dir.c_str());
  }
  void add_joystick(const std::string& name) {
    joysticks_by_name[name] = (int)joysticks.size();
    joysticks.push_back(joystick{name});
  }
};

TEST_F(ControlsFile, KeyboardRecordsSaveAs316LittleEndianBytes) {
  push_controls(0);
  push_controls(1);
  save_controls();
  bytes b = read_file(controls_file_name);
  ASSERT_EQ(b.size(), 316u);
  EXPECT_EQ(bytes(b.begin(), b.begin() + 8), (bytes{1, 0, 0, 0, 0, 0, 0, 0}));
  // player 1's record: device -1, single fire 1, reserved zero, first key 'q'
  EXPECT_EQ(bytes(b.begin() + 8, b.begin() + 20),
            (bytes{0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 'q', 0, 0, 0}));
}

TEST_F(ControlsFile, SavedRecordsLoadBackWhole) {
  defaults[1].bindings[3].key = 'z';
  push_controls(0);
  push_controls(1);
  save_controls();
  defaults[1].bindings[3].key = 0;
  load_controls();
  EXPECT_EQ(defaults[1].bindings[3].key, 'z');
  EXPECT_EQ(defaults[1].single_fire, 1);
  EXPECT_EQ(defaults[0].bindings[0].key, 'q');
}

TEST_F(ControlsFile, UnusableFilesChangeNothing) {
  bytes version2;
  put32(version2, 2);
  put_name(version2, "");
  put_record(version2, -1, 0, 'x');
  bytes truncated;
  put32(truncated, 1);
  put_name(truncated, "");
  put_record(truncated, -1, 0, 'x');
  truncated.resize(truncated.size() - 1);
  bytes negative;
  put32(negative, 1);
  put32(negative, -5);
  put_record(negative, -1, 0, 'x');
  bytes past_end;
  put32(past_end, 1);
  put32(past_end, 400);
  put_record(past_end, -1, 0, 'x');
  for (const bytes& file : {version2, truncated, negative, past_end, bytes{1, 0}}) {
    write_file(controls_file_name, file);
    load_controls();
    EXPECT_EQ(defaults[0].bindings[0].key, 'q');
    EXPECT_EQ(file_defaults[0].device, DEVICE_NEVER_SET);
  }
}

// Inputs that once crashed the reader under the fuzzer: each loads without a fault, and
// every binding it gives has a name for the controls menu.
TEST_F(ControlsFile, FuzzRegressionsLoadCleanly) {
  std::vector<std::string> inputs = fuzz_regressions("load_controls");
  ASSERT_FALSE(inputs.empty());
  for (const std::string& path : inputs) {
    SCOPED_TRACE(path);
    write_file(controls_file_name, read_file(path.c_str()));
    load_controls();
    for (int p = 0; p < 2; p++)
      for (const control_record* r : {&defaults[p], &file_defaults[p]})
        for (const single_control& b : r->bindings) EXPECT_FALSE(b.readable().empty());
  }
}

TEST_F(ControlsFile, MissingFileKeepsDefaults) {
  load_controls();
  EXPECT_EQ(defaults[0].bindings[0].key, 'q');
  EXPECT_EQ(defaults[1].bindings[0].key, 'p');
  EXPECT_EQ(file_defaults[1].device, DEVICE_NEVER_SET);
}

// A FIFO would hold a plain open until a writer came; it, and a device that never ends,
// count as no file.
TEST_F(ControlsFile, FifoOrDeviceCountsAsNoFile) {
  ASSERT_EQ(mkfifo(controls_file_name, 0600), 0);
  load_controls();
  EXPECT_EQ(defaults[0].bindings[0].key, 'q');
  EXPECT_EQ(file_defaults[0].device, DEVICE_NEVER_SET);
  ASSERT_EQ(unlink(controls_file_name), 0);
  ASSERT_EQ(symlink("/dev/zero", controls_file_name), 0);
  load_controls();
  EXPECT_EQ(defaults[0].bindings[0].key, 'q');
  EXPECT_EQ(file_defaults[0].device, DEVICE_NEVER_SET);
}

TEST_F(ControlsFile, OverlongNameIsSkippedAndTheNextRecordStaysAligned) {
  bytes b;
  put32(b, 1);
  put_name(b, std::string(600, 'j'));
  put_record(b, -1, 1, 'x');
  put_name(b, "");
  put_record(b, -1, 1, 'y');
  write_file(controls_file_name, b);
  load_controls();
  EXPECT_EQ(defaults[0].bindings[0].key, 'q');  // its record is not applied
  EXPECT_EQ(defaults[1].bindings[0].key, 'y');
}

TEST_F(ControlsFile, JoystickRecordFollowsItsNameToANewIndex) {
  add_joystick("pad A");
  add_joystick("pad B");
  bytes b;
  put32(b, 1);
  put_name(b, "pad B");
  put_record(b, 0, 0, 0);  // saved when pad B was device 0
  put_name(b, "pad A");
  put_record(b, -1, 0, 0);  // a keyboard record with a present joystick's name
  write_file(controls_file_name, b);
  load_controls();
  EXPECT_EQ(defaults[0].device, 1);
  EXPECT_EQ(defaults[0].bindings[1].axis, 2);
  EXPECT_EQ(defaults[1].device, 0);
}

TEST_F(ControlsFile, AbsentJoystickIsNotAppliedAndIsWrittenBackUnchanged) {
  bytes b;
  put32(b, 1);
  put_name(b, "gone pad");
  put_record(b, 3, 1, 0);
  put_name(b, "");
  put_record(b, -2, 0, 0);
  write_file(controls_file_name, b);
  load_controls();
  EXPECT_EQ(defaults[0].device, DEVICE_KEYBOARD);
  EXPECT_EQ(defaults[1].bindings[0].key, 'p');  // never set: not applied
  save_controls();
  bytes again = read_file(controls_file_name);
  // Only the reserved bytes differ: they are written as zero.
  const size_t first = 8 + 8, second = first + 152 + 4;  // where the records start
  for (size_t record : {first, second})
    for (size_t reserved = 5; reserved < 8; reserved++) b[record + reserved] = 0;
  EXPECT_EQ(again, b);
}

TEST_F(ControlsFile, PushControlsNamesOnlyKnownJoysticks) {
  add_joystick("pad");
  defaults[0].device = 0;
  defaults[1].device = 5;  // no such device
  push_controls(0);
  push_controls(1);
  EXPECT_EQ(file_jnames[0], "pad");
  EXPECT_EQ(file_jnames[1], "");
}

TEST_F(ControlsFile, SkippedRecordIsWrittenBackByteForByte) {
  bytes b;
  put32(b, 1);
  put_name(b, std::string(600, 'j'));
  put_record(b, 2, 1, 'x');
  const size_t first_end = b.size();
  put_name(b, "");
  put_record(b, -1, 1, 'y');
  write_file(controls_file_name, b);
  load_controls();
  defaults[1].bindings[0].key = 'z';
  push_controls(1);
  ASSERT_TRUE(save_controls());
  bytes again = read_file(controls_file_name);
  ASSERT_EQ(again.size(), b.size());
  EXPECT_TRUE(std::equal(b.begin(), b.begin() + first_end, again.begin()));
  EXPECT_EQ(again[first_end + 4 + 8], 'z');  // player 2's first key, bound again

  push_controls(0);  // binding player 1 again replaces the record
  ASSERT_TRUE(save_controls());
  again = read_file(controls_file_name);
  ASSERT_EQ(again.size(), 316u);
  EXPECT_EQ(again[4 + 4 + 8], 'q');
}

// A link or a folder planted where the save writes: the link's target is never written,
// and controls.obj ends a regular file with the new records and the mode of any new file.
TEST_F(ControlsFile, PlantedNamesAreNeverWrittenThrough) {
  const mode_t mask = umask(027);
  struct planted {
    const char* name;
    bool folder;  // else a link to a file outside the working directory
  };
  const planted cases[] = {
      {"controls.obj", false}, {"controls.obj.tmp", false}, {"controls.obj.tmp", true}};
  std::string outside_dir = ::testing::TempDir() + "controls-outside-XXXXXX";
  ASSERT_TRUE(mkdtemp(&outside_dir[0]));
  const std::string outside = outside_dir + "/target";
  const bytes target = {'k', 'e', 'e', 'p'};
  for (const planted& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.folder ? " as a folder" : " as a link"));
    write_file(outside.c_str(), target);
    ASSERT_EQ(c.folder ? mkdir(c.name, 0700) : symlink(outside.c_str(), c.name), 0);
    push_controls(0);
    push_controls(1);
    EXPECT_TRUE(save_controls());
    EXPECT_EQ(read_file(outside.c_str()), target);
    EXPECT_TRUE(is_regular(controls_file_name));
    EXPECT_EQ(permissions(controls_file_name), 0640u);
    EXPECT_EQ(read_file(controls_file_name).size(), 316u);
    remove(c.name);
    remove(controls_file_name);
    EXPECT_EQ(entries("."), std::vector<std::string>()) << "a temporary was left";
  }
  remove(outside.c_str());
  rmdir(outside_dir.c_str());
  umask(mask);
}

// The saved file keeps an old file's permission bits, though not its set-id bits. With
// no old file, or a link in its place, it gets the mode of any new file, and the link's
// target keeps its bytes and mode.
TEST_F(ControlsFile, SavedFileKeepsTheOldFilesPermissions) {
  const mode_t mask = umask(022);
  struct old_file {
    const char* what;
    int mode;  // -1: there is none
    bool link;  // controls.obj is a link to a file of that mode
    mode_t saved;
  };
  const old_file cases[] = {
      {"a private file", 0600, false, 0600},
      {"a file the group may read", 0640, false, 0640},
      {"a set-id file", 06750, false, 0750},
      {"no file", -1, false, 0644},
      {"a link to a private file", 0600, true, 0644},
  };
  std::string outside_dir = ::testing::TempDir() + "controls-outside-XXXXXX";
  ASSERT_TRUE(mkdtemp(&outside_dir[0]));
  const std::string target = outside_dir + "/target";
  const bytes old_bytes = {'o', 'l', 'd'};
  for (const old_file& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old_path = c.link ? target : controls_file_name;
    if (c.mode >= 0) {
      write_file(old_path.c_str(), old_bytes);
      ASSERT_EQ(chmod(old_path.c_str(), c.mode), 0);
    }
    if (c.link) {
      ASSERT_EQ(symlink(target.c_str(), controls_file_name), 0);
    }
    push_controls(0);
    push_controls(1);
    EXPECT_TRUE(save_controls());
    EXPECT_TRUE(is_regular(controls_file_name));
    EXPECT_EQ(mode_bits(controls_file_name), c.saved);
    EXPECT_EQ(read_file(controls_file_name).size(), 316u);
    if (c.link) {
      EXPECT_EQ(read_file(target.c_str()), old_bytes);
      EXPECT_EQ(mode_bits(target), 0600u);
    }
    remove(controls_file_name);
    remove(target.c_str());
  }
  rmdir(outside_dir.c_str());
  umask(mask);
}

// Once the new file is renamed into place the save has happened, though the folder
// cannot then be opened to sync it.
TEST_F(ControlsFile, SaveInAFolderThatCannotBeReadStands) {
  push_controls(0);
  push_controls(1);
  ASSERT_TRUE(save_controls());
  defaults[0].bindings[0].key = 'k';
  push_controls(0);
  bool saved = false;
  std::string said;
  {
    unreadable_folder folder;
    int probe = open(".", O_RDONLY | O_DIRECTORY);
    int err = errno;
    if (probe >= 0) close(probe);
    ASSERT_EQ(probe, -1) << "the folder can still be read";
    ASSERT_EQ(err, EACCES);
    ::testing::internal::CaptureStderr();
    saved = save_controls();
    said = ::testing::internal::GetCapturedStderr();
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(said, "");
  bytes b = read_file(controls_file_name);
  ASSERT_EQ(b.size(), 316u);
  EXPECT_EQ(b[8 + 8], 'k');  // player 1's first key
  EXPECT_EQ(entries("."), std::vector<std::string>{controls_file_name});
}

// A failed save says so on standard error, leaves the folder as it was and keeps the old
// file. The tests run as root, whom a read-only folder does not stop.
TEST_F(ControlsFile, FailedSaveIsReportedAndKeepsWhatWasThere) {
  struct failure {
    const char* what;
    std::function<void()> plant;
    int error;  // the errno whose text the line gives
  };
  rlimit limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const failure cases[] = {
      {"controls.obj is a folder", [] { ASSERT_EQ(mkdir(controls_file_name, 0700), 0); }, EISDIR},
      {"the file outgrows the size limit part way",
       [&] {
         push_controls(0);
         push_controls(1);
         ASSERT_TRUE(save_controls());
         rlimit small = limit;
         small.rlim_cur = 100;  // a short write, then one that fails
         ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
       },
       EFBIG},
  };
  signal(SIGXFSZ, SIG_IGN);
  for (const failure& c : cases) {
    SCOPED_TRACE(c.what);
    c.plant();
    std::vector<std::string> names = entries(".");
    auto kept = [] {
      return is_regular(controls_file_name) ? read_file(controls_file_name) : bytes();
    };
    bytes before = kept();
    defaults[0].bindings[0].key = 'k';
    push_controls(0);
    ::testing::internal::CaptureStderr();
    bool saved = save_controls();
    std::string said = ::testing::internal::GetCapturedStderr();
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(saved);
    EXPECT_EQ(said, std::string("Couldn't save controls.obj: ") + strerror(c.error) + "\n");
    EXPECT_EQ(entries("."), names);
    EXPECT_EQ(kept(), before);
    remove(controls_file_name);
  }
  signal(SIGXFSZ, SIG_DFL);
}

// Under a file-size limit the write raises SIGXFSZ, which ends a process by default: the
// save runs in a child that keeps that default, and must live on to fail as any failed
// save does, keeping the old 316 bytes and leaving no temporary behind.
TEST_F(ControlsFile, SaveOverTheFileSizeLimitFailsWithoutTheSignalKillingTheGame) {
  push_controls(0);
  push_controls(1);
  ASSERT_TRUE(save_controls());
  const bytes before = read_file(controls_file_name);
  ASSERT_EQ(before.size(), 316u);
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  fflush(nullptr);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dup2(err[1], 2);
    close(err[0]);
    signal(SIGXFSZ, SIG_DFL);
    rlimit small;
    if (getrlimit(RLIMIT_FSIZE, &small) != 0) _exit(10);
    small.rlim_cur = 200;  // a short write, then one that fails
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) _exit(10);
    defaults[0].bindings[0].key = 'k';
    push_controls(0);
    bool saved = save_controls();
    struct sigaction after;
    sigaction(SIGXFSZ, nullptr, &after);
    _exit(saved ? 11 : after.sa_handler != SIG_DFL ? 12 : 0);
  }
  close(err[1]);
  std::string said;
  char chunk[256];
  for (ssize_t n; (n = read(err[0], chunk, sizeof chunk)) > 0;) said.append(chunk, (size_t)n);
  close(err[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit set, 11: saved, 12: the signal's "
                                       "disposition not given back";
  EXPECT_EQ(said, std::string("Couldn't save controls.obj: ") + strerror(EFBIG) + "\n");
  EXPECT_EQ(read_file(controls_file_name), before);
  EXPECT_EQ(entries("."), std::vector<std::string>{controls_file_name});
}

TEST(ControlHandler, StartsWithDeviceAndBlankBindings) {
  control_handler h(3);
  EXPECT_EQ(h.controls.device, 3);
  for (const single_control& b : h.controls.bindings) {
    EXPECT_EQ(b.key, 0);
    EXPECT_EQ(b.button, -1);
    EXPECT_EQ(b.axis, -1);
    EXPECT_EQ(b.hat, -1);
  }
}

}  // namespace
