// Data files: "data/" + a relative path, opened for reading through the regular-file checks.
#include "host/data_file.h"

FILE* OpenDataFile(String path) { return OpenDataFile(path, FileKind::Text, nullptr); }

FILE* OpenDataFile(String path, FileKind kind, OpenFailure* failure) {
  String name = String::FromChars("data/") + path;
  return OpenRegularFile(name.ToUtf8().c_str(), kind, failure);
}
