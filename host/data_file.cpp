// Data files: a relative path under the data folder (host/data_folder.h), opened for reading
// through the regular-file checks; and gxtkApp::LoadString, which reads a whole text file from
// there on every platform.
#include "host/data_file.h"

#include "host/app.h"
#include "host/data_folder.h"
#include "runtime/text_codec.h"

#include <string>

FILE* OpenDataFile(String path) { return OpenDataFile(path, FileKind::Text, nullptr); }

FILE* OpenDataFile(String path, FileKind kind, OpenFailure* failure) {
  const std::string name = DataFolder() + path.ToUtf8();
  return OpenRegularFile(name.c_str(), kind, failure);
}

String gxtkApp::LoadString(String path) {
  FILE* file = OpenDataFile(path);
  if (file == nullptr) return String();
  String text = LoadText(file, static_cast<int>(MaxFileBytes(FileKind::Text)));
  std::fclose(file);
  return text;
}
