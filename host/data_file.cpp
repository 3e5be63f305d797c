// Data files: a relative path under the data folder (host/data_folder.h), opened for reading
// through the regular-file checks.
#include "host/data_file.h"

#include "host/data_folder.h"

#include <string>

FILE* OpenDataFile(String path) { return OpenDataFile(path, FileKind::Text, nullptr); }

FILE* OpenDataFile(String path, FileKind kind, OpenFailure* failure) {
  const std::string name = DataFolder() + path.ToUtf8();
  return OpenRegularFile(name.c_str(), kind, failure);
}
