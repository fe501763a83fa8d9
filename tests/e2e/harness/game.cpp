// One run of the built game, with its own working directory, environment and output.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <exception>
#include <stdexcept>

#include "e2e/harness/harness.h"
#include "e2e/harness/process.h"

namespace fs = std::filesystem;

namespace e2e {

// Runs the built game as a child process on behalf of a test. The constructor makes a temporary
// directory, the setters collect environment and resource changes, and start applies them all and
// spawns the process, so changes to those settings afterwards do not reach it. running, wait_exit
// and kill share one stored exit status, while output and audio are read back from the files the
// game writes.
static void write_whole_file(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

// mkdtemp replaces the X's inside the string itself, so dir holds the real name on return.
static std::string make_working_dir() {
  std::string dir = temp_root() + "/vell-e2e-XXXXXX";
  if (!mkdtemp(&dir[0])) throw std::runtime_error("cannot create a working directory in " + temp_root());
  return dir;
}

Game::Game() : dir_(make_working_dir()) {
  env_["DISPLAY"] = std::nullopt;
  env_["SDL_AUDIODRIVER"] = "disk";
  env_["SDL_DISKAUDIOFILE"] = dir_ + "/audio.raw";
  env_["SDL_DISKAUDIODELAY"] = "5";
}

Game::Game(const Xvfb& xvfb) : Game() {
  env_["DISPLAY"] = xvfb.display();
}

// The game is ended before its directory is removed, so that it cannot go on writing there.
Game::~Game() {
  kill();
  // An exception on its way out is a failure the framework has not recorded yet.
  if (::testing::Test::HasFailure() || std::uncaught_exceptions() > 0) {
    fprintf(stderr, "e2e: kept the game's working directory %s\n", dir_.c_str());
  } else {
    // With an error code remove_all reports a failure instead of throwing, which would be fatal in
    // a destructor.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
}

void Game::set_env(const std::string& name, const std::string& value) {
  env_[name] = value;
}

// The entry is kept without a value rather than erased: start drops every name listed here from
// the inherited environment, and an erased name would let the inherited value through.
void Game::unset_env(const std::string& name) {
  env_[name] = std::nullopt;
}

void Game::write_file(const std::string& name, const std::string& contents) {
  write_whole_file(fs::path(dir_) / name, contents);
}

void Game::remove_data(const std::string& name) {
  removed_data_.insert(name);
}

void Game::put_data(const std::string& name, const std::string& contents) {
  put_data_[name] = contents;
}

void Game::start() {
  // pid_ is never reset, so one object runs the game once, even after that run has ended.
  if (pid_ > 0) throw std::runtime_error("the game was already started");
  std::string exe = VELL_GAME;
  if (!removed_data_.empty() || !put_data_.empty()) {
    // The resource look-up finds data/ beside the running executable, so a copy of the
    // executable beside a copy of the folder runs from the changed resources.
    fs::path bin = fs::path(dir_) / "bin";
    fs::create_directories(bin);
    fs::path copy = bin / fs::path(VELL_GAME).filename();
    fs::copy_file(VELL_GAME, copy);
    fs::copy(VELL_DATA, bin / "data", fs::copy_options::recursive);
    for (const std::string& name : removed_data_)
      if (!fs::remove(bin / "data" / name))
        throw std::runtime_error("remove_data: the resource folder has no " + name);
    // Additions come after removals, so a file named in both ends up present with the new
    // contents.
    for (const auto& [name, contents] : put_data_) write_whole_file(bin / "data" / name, contents);
    exe = copy.string();
  }

  std::vector<std::string> drop;
  for (const auto& entry : env_) drop.push_back(entry.first);
  spawn_options options;
  options.env = inherited_env(drop);
  for (const auto& [name, value] : env_)
    if (value) options.env.push_back(name + "=" + *value);
  options.cwd = dir_;
  options.out_path = dir_ + "/stdout.txt";
  options.err_path = dir_ + "/stderr.txt";
  pid_ = spawn({exe}, options);
}

// Polls with a zero time-out, so finding that the game has exited also reaps it and stores its
// status.
bool Game::running() {
  if (pid_ <= 0 || status_) return false;
  return wait_exit(0) == kTimedOut;
}

int Game::wait_exit(double timeout_s) {
  if (pid_ <= 0) throw std::runtime_error("wait_exit: the game was never started");
  // A process can be reaped only once, so the first status is kept and later calls return it. A
  // time-out is not stored, and the caller may wait again.
  if (!status_) {
    int status = reap(pid_, timeout_s);
    if (status == kTimedOut) return kTimedOut;
    status_ = status;
  }
  return *status_;
}

// A game that has already exited keeps its own status; only one still running is recorded as
// killed.
void Game::kill() {
  if (!running()) return;
  kill_and_reap(pid_);
  status_ = -SIGKILL;
}

std::string Game::out() const {
  return read_file(dir_ + "/stdout.txt");
}

std::string Game::err() const {
  return read_file(dir_ + "/stderr.txt");
}

// A relative name is resolved against the game's working directory, not the test's: "a.raw"
// becomes dir_ + "/a.raw".
std::string Game::audio_path() const {
  auto file = env_.find("SDL_DISKAUDIOFILE");
  if (file == env_.end() || !file->second) return dir_ + "/sdlaudio.raw";  // SDL's own default
  if (file->second->empty() || (*file->second)[0] != '/') return dir_ + "/" + *file->second;
  return *file->second;
}

std::vector<int16_t> Game::audio() const {
  std::string bytes = read_file(audio_path());
  std::vector<int16_t> samples(bytes.size() / 2);  // a half-written last sample is left out
  if (!samples.empty()) memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

bool has_line_starting(const std::string& text, const std::string& prefix) {
  size_t start = 0;
  // start may equal the size, as after a final newline, and compare still accepts that position;
  // the empty last line then matches only an empty prefix.
  while (start <= text.size()) {
    if (text.compare(start, prefix.size(), prefix) == 0) return true;
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return false;
}

}  // namespace e2e
