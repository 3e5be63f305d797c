// Load failure lines on standard error, built in this one place for every loader.
#include "host/load_failure.h"

#include "host/data_folder.h"

#include <cstdio>

void ReportLoadFailure(const char* what, String path, const char* reason) {
  std::fprintf(stderr, "Cannot load %s \"%s%s\": %s\n", what, DataFolder().c_str(),
               path.ToUtf8().c_str(), reason);
}
