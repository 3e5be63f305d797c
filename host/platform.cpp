// The parts of the platform seam every platform shares: the installed window-system platform (one
// process-wide pointer, set by program entry or a test) and the report of a start failure.
#include "host/platform.h"

#include <cstdio>
#include <cstdlib>

HostPlatform* hostPlatform = nullptr;

void FailPlatformStart(const char* message) {
  std::puts(message);
  std::exit(kPlatformStartFailureExitCode);
}
