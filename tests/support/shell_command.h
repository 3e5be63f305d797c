// Shell commands run by tests that drive a program from outside (xdotool, import).
#pragma once

#include <string>

// Runs command through the shell and returns what it wrote to standard output ("" when it could
// not be started).
std::string CommandOutput(const std::string& command);

// Runs command through the shell; true when it exited with 0.
bool CommandSucceeds(const std::string& command);
