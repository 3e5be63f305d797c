/*
 * Starts a program with its two output streams on pipes, collects what it writes and reaps it. The
 * constructor forks; WaitForOutput and Finish both drive Pump, which waits on the pipes and
 * appends to result_. A descriptor of -1 marks a closed stream, and both being -1 ends the reading
 * in Finish. Finish comes last, since it reaps the child.
 */
#include "tests/support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

Child::Child(const std::string& program, const EnvChanges& env, int guardSeconds)
    : guardMs_(guardSeconds * 1000) {
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
    return;
  pid_ = fork();
  if (pid_ == 0) {
    for (const auto& [name, value] : env) {
      if (value != nullptr) {
        setenv(name.c_str(), value, 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    dup2(outPipe[1], STDOUT_FILENO);
    dup2(errPipe[1], STDERR_FILENO);
    close(outPipe[0]);
    close(errPipe[0]);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its own write ends, or its reads would never reach end of file after the
  // child exits.
  close(outPipe[1]);
  close(errPipe[1]);
  fds_[0] = {outPipe[0], POLLIN, 0};
  fds_[1] = {errPipe[0], POLLIN, 0};
}

bool Child::WaitForOutput(const std::string& text) {
  while (result_.out.find(text) == std::string::npos) {
    if (fds_[0].fd < 0 || !Pump())
      return result_.out.find(text) != std::string::npos;
  }
  return true;
}

ChildResult Child::Finish() {
  while (fds_[0].fd >= 0 || fds_[1].fd >= 0) {
    if (!Pump())
      kill(pid_, SIGKILL);
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  result_.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return result_;
}

bool Child::Pump() {
  constexpr int kPollMs = 100;
  while (true) {
    int ready = poll(fds_, 2, kPollMs);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready <= 0) {
      waitedMs_ += kPollMs;
      // Quiet polls add up across calls: with a 120 s guard, the 1201st makes 120100 ms and passes
      // the limit.
      if (waitedMs_ > guardMs_)
        return false;
      continue;
    }
    std::string* sinks[2] = {&result_.out, &result_.err};
    for (int i = 0; i < 2; ++i) {
      if (fds_[i].fd < 0 || fds_[i].revents == 0)
        continue;
      char buffer[4096];
      ssize_t n = read(fds_[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds_[i].fd);
        fds_[i].fd = -1;
      }
    }
    return true;
  }
}
