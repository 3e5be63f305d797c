// A program started as a child process with changes to its environment, its standard output and
// standard error read through pipes, and a guard that kills it if it neither writes nor ends.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <map>
#include <string>

struct ChildResult {
  std::string out;
  std::string err;
  int exitCode = -1000;  // -signal number when the child was killed by a signal
};

// Environment changes for a child: a value sets the variable, nullptr removes it.
using EnvChanges = std::map<std::string, const char*>;

class Child {
 public:
  // Seconds a child may go without writing or ending before the test kills it: a guard against a
  // hang, not a measurement.
  static constexpr int kDefaultGuardSeconds = 120;

  Child(const std::string& program, const EnvChanges& env, int guardSeconds = kDefaultGuardSeconds);
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  const std::string& Out() const { return result_.out; }

  // Reads standard output until it contains text; false when the child ended (or the guard ran
  // out) first.
  bool WaitForOutput(const std::string& text);

  // Reads both outputs to their ends and reaps the child; a child the guard ran out on is killed
  // (its exit code is then -SIGKILL).
  ChildResult Finish();

 private:
  // Waits for output on either pipe and appends what arrives; false once the guard has run out.
  bool Pump();

  pid_t pid_ = -1;
  pollfd fds_[2] = {{-1, POLLIN, 0}, {-1, POLLIN, 0}};
  int guardMs_;
  int waitedMs_ = 0;
  ChildResult result_;
};
