/*
 * Runs a program in a prepared folder with both output streams going to stdout.txt there, which
 * Output reads back. The parent carries on with the test and learns of the end by polling:
 * WaitForExit calls Running, which reaps the child and sets exited_. The destructor goes by that
 * flag to decide whether to kill.
 */
#include "tests/support/game_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

GameProcess::GameProcess(const std::string& label,
                         const std::function<void(const std::filesystem::path& folder)>& prepare)
    : GameProcess(label, prepare, HURLBANE_GAME_BINARY) {}

GameProcess::GameProcess(const std::string& label,
                         const std::function<void(const std::filesystem::path& folder)>& prepare,
                         const std::string& program)
    : folder_(label) {
  if (!folder_.Created()) return;
  prepare(folder_.Path());
  const std::string dir = folder_.Path().string();
  const std::string outPath = (folder_.Path() / "stdout.txt").string();
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    setenv("ALSOFT_DRIVERS", "null", 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  // Once Running has reaped the child, its pid may belong to another process, so only an unreaped
  // one is killed.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool GameProcess::Running() {
  if (exited_ || pid_ <= 0) return false;
  int status = 0;
  // WNOHANG makes this return 0 at once while the child runs. A child can be reaped only once, so
  // its status is kept here.
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    exited_ = true;
    status_ = status;
  }
  return !exited_;
}

bool GameProcess::WaitForExit(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return exited_;
}

std::string GameProcess::Output() const {
  std::ifstream in(folder_.Path() / "stdout.txt", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
