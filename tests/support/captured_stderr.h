// Standard error captured for the length of one call, so that a test can read the lines a load
// prints there.
#pragma once

#include <functional>
#include <string>

// Runs call with standard error going to a pipe and returns what it wrote there (up to the pipe's
// capacity, 64 KiB on Linux, far more than any test's lines). Standard error is restored after.
std::string CapturedStderr(const std::function<void()>& call);
