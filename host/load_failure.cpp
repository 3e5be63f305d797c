// Load failure lines on standard error, built in this one place for every loader.
#include "host/load_failure.h"

#include <cstdio>

void ReportLoadFailure(const char* what, String path, const char* reason) {
  std::fprintf(stderr, "Cannot load %s \"data/%s\": %s\n", what, path.ToUtf8().c_str(), reason);
}
