// The harness runs the game the way later scenarios rely on: from a changed copy of the
// resource folder, in its own working directory, with exactly the environment asked for.
// Seen from outside, through /proc, while the game runs. And its waits give a slow look
// its due.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "e2e/harness/harness.h"

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const char* const kCaption = "vellvellvellvellvellvellvellvell";
const double kTimeout = 30;  // generous: a loaded machine, a Debug build

std::string link_target(const std::string& path) {
  std::error_code ec;
  fs::path p = fs::read_symlink(path, ec);
  return ec ? "" : p.string();
}

std::vector<std::string> environment_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::vector<std::string> out;
  std::string entry;
  while (std::getline(in, entry, '\0')) out.push_back(entry);
  return out;
}

bool has(const std::vector<std::string>& env, const std::string& entry) {
  return std::find(env.begin(), env.end(), entry) != env.end();
}

bool names(const std::vector<std::string>& env, const std::string& name) {
  for (const std::string& e : env)
    if (e.compare(0, name.size() + 1, name + "=") == 0) return true;
  return false;
}

TEST(HarnessRuns, ChangedResourcesWorkingFilesAndEnvironment) {
  Xvfb x(1024, 768);
  Game game(x);
  game.remove_data("level2.svg");
  game.put_data("extra.xml", "<extra/>");
  game.write_file("controls.obj", "not a controls file");
  game.set_env("VELL_E2E_PROBE", "yes");
  game.unset_env("SDL_DISKAUDIODELAY");
  game.start();
  ASSERT_NE(0u, x.wait_for_window(kCaption, kTimeout)) << game.err();

  fs::path dir = fs::canonical(game.dir());
  EXPECT_EQ((dir / "bin" / "vell").string(), link_target("/proc/" + std::to_string(game.pid()) + "/exe"));
  EXPECT_EQ(dir.string(), link_target("/proc/" + std::to_string(game.pid()) + "/cwd"));
  EXPECT_FALSE(fs::exists(dir / "bin" / "data" / "level2.svg"));
  std::ifstream extra(dir / "bin" / "data" / "extra.xml");
  std::stringstream text;
  text << extra.rdbuf();
  EXPECT_EQ("<extra/>", text.str());
  EXPECT_TRUE(fs::exists(dir / "controls.obj"));

  std::vector<std::string> env = environment_of(game.pid());
  EXPECT_TRUE(has(env, "DISPLAY=" + x.display()));
  EXPECT_TRUE(has(env, "VELL_E2E_PROBE=yes"));
  EXPECT_TRUE(has(env, "SDL_AUDIODRIVER=disk"));
  EXPECT_TRUE(has(env, "SDL_DISKAUDIOFILE=" + game.dir() + "/audio.raw"));
  EXPECT_FALSE(names(env, "SDL_DISKAUDIODELAY"));

  ASSERT_TRUE(x.key("Escape"));
  EXPECT_EQ(0, game.wait_exit(kTimeout));
}

TEST(HarnessRuns, KillEndsAGameThatDoesNotExit) {
  Xvfb x;
  Game game(x);
  game.start();
  ASSERT_NE(0u, x.wait_for_window(kCaption, kTimeout)) << game.err();
  EXPECT_EQ(kTimedOut, game.wait_exit(0.2));
  EXPECT_TRUE(game.running());
  game.kill();
  EXPECT_FALSE(game.running());
  EXPECT_EQ(-9, game.wait_exit(0));
}

// A look that outlasts the deadline (a screenshot on a starved machine) saw the screen of
// when it began: one more look, begun after the deadline, decides.
TEST(HarnessWaits, ALookBegunBeforeTheDeadlineIsFollowedByOneAfterIt) {
  int looks = 0;
  EXPECT_TRUE(wait_until([&] {
    if (looks++ > 0) return true;
    usleep(200 * 1000);  // the slow first look, past the deadline
    return false;
  }, 0.05));
  EXPECT_EQ(2, looks);
}

}  // namespace
