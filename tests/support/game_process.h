// The real game binary (or another program) started as a child process in a temporary working
// directory that the test prepares, with the null sound device and its output captured; killed at
// the end if it is still running.
#pragma once

#include "tests/support/temporary_folder.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

class GameProcess {
 public:
  // prepare fills the working directory (data/ and the like) before the game starts.
  GameProcess(const std::string& label,
              const std::function<void(const std::filesystem::path& folder)>& prepare);
  // The same for the program at path instead of the game.
  GameProcess(const std::string& label,
              const std::function<void(const std::filesystem::path& folder)>& prepare,
              const std::string& program);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool Started() const { return pid_ > 0; }
  // True while the game runs; notes its exit status once it has ended.
  bool Running();
  // Waits up to seconds for the game to end; true when it has.
  bool WaitForExit(double seconds);
  // The wait status of the ended game.
  int Status() const { return status_; }
  // What the game has written to standard output and standard error so far.
  std::string Output() const;

 private:
  TemporaryFolder folder_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};
