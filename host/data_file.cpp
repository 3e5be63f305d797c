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
  OpenFailure why = OpenFailure::None;
  FILE* file = OpenRegularFile(name.c_str(), kind, &why);
  // A file the data folder lacks may be one of the installed engine's own (the default font).
  if (file == nullptr && why == OpenFailure::NotFound && !EngineDataFolder().empty()) {
    const std::string engineName = EngineDataFolder() + path.ToUtf8();
    OpenFailure engineWhy = OpenFailure::None;
    file = OpenRegularFile(engineName.c_str(), kind, &engineWhy);
    if (engineWhy != OpenFailure::NotFound) why = engineWhy;
  }
  if (failure != nullptr) *failure = why;
  return file;
}

String gxtkApp::LoadString(String path) {
  FILE* file = OpenDataFile(path);
  if (file == nullptr) return String();
  String text = LoadText(file, static_cast<int>(MaxFileBytes(FileKind::Text)));
  std::fclose(file);
  return text;
}
