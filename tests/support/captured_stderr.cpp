// Captured standard error: the descriptor swapped for a pipe's write end around one call.
#include "tests/support/captured_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

std::string CapturedStderr(const std::function<void()>& call) {
  int ends[2];
  if (pipe(ends) != 0) return "(no pipe)";
  std::fflush(stderr);
  int saved = dup(STDERR_FILENO);
  dup2(ends[1], STDERR_FILENO);
  close(ends[1]);
  call();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  // Every write end is closed now, so the read ends at what was written.
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(ends[0], buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  return text;
}
