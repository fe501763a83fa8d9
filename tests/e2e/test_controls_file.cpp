// controls.obj as the control menu saves it, against what a player's folder may hold:
// links planted where the save writes, a folder in the file's place, a folder the game
// may not read, and a record the game cannot use.
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "e2e/harness/menu_support.h"

using namespace e2e;

namespace {

void put32(std::string& b, int32_t v) {
  for (int i = 0; i < 4; i++) b.push_back((char)((uint32_t)v >> (8 * i)));
}

// A name and a keyboard-style record of nine keys from first on.
void put_player(std::string& b, const std::string& name, int32_t device, int32_t first) {
  put32(b, (int32_t)name.size());
  b += name;
  put32(b, device);
  put32(b, 1);  // single fire
  for (int i = 0; i < 9; i++) {
    put32(b, first + i);
    for (int k = 0; k < 3; k++) put32(b, -1);
  }
}

bool is_regular(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void expect_keys(const record& r, const char* const keys[9]) {
  EXPECT_EQ(r.device, -1);
  for (int b = 0; b < 9; b++) EXPECT_EQ(r.keys[b], keys[b][0]) << b;
}

// A folder beside the game's, removed with what it holds.
struct outside_dir {
  std::string path = "/tmp/vell-outside-XXXXXX";
  outside_dir() {
    if (!mkdtemp(&path[0])) throw std::runtime_error("mkdtemp");
  }
  ~outside_dir() {
    for (const char* f : {"/a", "/b"}) unlink((path + f).c_str());
    rmdir(path.c_str());
  }
};

TEST(ControlsSave, LinksPlantedWhereTheSaveWritesAreNotWrittenThrough) {
  outside_dir outside;
  const std::string a = outside.path + "/a", b = outside.path + "/b";
  menu_play p;
  p.game.write_file("level0.svg", short_level(20));
  for (const std::string& f : {a, b}) {
    std::ofstream(f) << "not the game's";
  }
  ASSERT_EQ(0, symlink(a.c_str(), (p.game.dir() + "/controls.obj.tmp").c_str()));
  ASSERT_EQ(0, symlink(b.c_str(), (p.game.dir() + "/controls.obj").c_str()));
  p.start();
  ASSERT_TRUE(p.wait_title());
  ASSERT_TRUE(p.bind_keys(0, kOne));
  EXPECT_EQ(contents(a), "not the game's");
  EXPECT_EQ(contents(b), "not the game's");
  EXPECT_TRUE(is_regular(p.game.dir() + "/controls.obj"));
  record saved[2];
  ASSERT_TRUE(read_controls(p.controls(), saved));
  expect_keys(saved[0], kOne);
  EXPECT_EQ(p.temporaries(), std::vector<std::string>{"controls.obj.tmp"});
}

TEST(ControlsSave, AFailedSaveIsSaidAndTheKeysStillPlay) {
  menu_play p;
  p.game.write_file("level0.svg", short_level(20));
  ASSERT_EQ(0, mkdir((p.game.dir() + "/controls.obj").c_str(), 0700));
  p.start();
  ASSERT_TRUE(p.wait_title());
  ASSERT_TRUE(p.bind_keys(0, kOne));
  // The line's last word reaches down onto Back's box, where the reader cannot see it.
  EXPECT_TRUE(p.wait_ui("Could not save these"));
  const std::string line = "Couldn't save controls.obj: Is a directory\n";
  EXPECT_TRUE(wait_until([&] { return p.game.err().find(line) != std::string::npos; }, kTimeout))
      << p.game.err();
  std::string err = p.game.err();
  EXPECT_EQ(err.find("Couldn't save"), err.rfind("Couldn't save")) << err;  // said once

  ASSERT_TRUE(p.click_ui("Back"));
  ASSERT_TRUE(p.wait_title());
  ASSERT_TRUE(p.start_match());
  EXPECT_GT(rise_while_held(p, "i"), 20) << "the new key does not steer";
  EXPECT_EQ(p.temporaries(), std::vector<std::string>());
}

// Its working folder may be written and entered but not read, so the save cannot sync it
// after the rename: the keys are saved, and neither the screen nor standard error says
// otherwise. Root starts the game without the two capabilities that pass over a folder's
// mode; ctest runs each test in a process of its own, so no other test starts so.
TEST(ControlsSave, AFolderThatCannotBeReadStillSaves) {
  menu_play p;
  if (geteuid() == 0) {
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
      ASSERT_EQ(0, prctl(PR_CAPBSET_DROP, cap));
  }
  ASSERT_EQ(0, chmod(p.game.dir().c_str(), 0333));
  p.start();
  bool bound = p.wait_title() && p.bind_keys(0, kOne);
  bool said = bound && p.ui.find(p.x.screenshot(), "Could not save these");
  chmod(p.game.dir().c_str(), 0700);
  ASSERT_TRUE(bound);
  EXPECT_FALSE(said);
  EXPECT_EQ(p.game.err().find("Couldn't save"), std::string::npos) << p.game.err();
  record saved[2];
  ASSERT_TRUE(read_controls(p.controls(), saved));
  expect_keys(saved[0], kOne);
  EXPECT_EQ(p.temporaries(), std::vector<std::string>());
}

TEST(ControlsSave, ARecordTheGameSkipsIsKeptByteForByte) {
  std::string file;
  put32(file, 1);
  put_player(file, std::string(600, 'j'), 0, 'a');
  const size_t first_end = file.size();
  put_player(file, "", -1, 'a');
  menu_play p;
  p.game.write_file("controls.obj", file);
  p.start();
  ASSERT_TRUE(p.wait_title());
  ASSERT_TRUE(p.bind_keys(1, kTwo));
  std::string saved = p.controls();
  EXPECT_EQ(saved.substr(0, first_end), file.substr(0, first_end));
  record after[2];
  ASSERT_TRUE(read_controls(saved, after));
  expect_keys(after[1], kTwo);
}

}  // namespace
