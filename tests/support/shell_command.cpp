/*
 * Collects a command's standard output through a pipe until end of file, or reduces its exit
 * status to success or failure.
 */
#include "tests/support/shell_command.h"

#include <cstdio>
#include <cstdlib>

std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool CommandSucceeds(const std::string& command) { return std::system(command.c_str()) == 0; }
