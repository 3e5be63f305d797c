// Data folder: the working directory's data/, or the one found from the executable's location.
#include "host/data_folder.h"

#include "host/platform.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const char* const kDataFolderName = "data";

std::string dataFolder = "data/";

// Made on first use: an application's static initialiser sets it before main, possibly before this
// file's own globals are initialised.
std::string& engineDataFolder() {
  static std::string folder;
  return folder;
}

// No exception leaves here: a folder that cannot be examined counts as missing.
bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

const std::string& DataFolder() { return dataFolder; }

const std::string& EngineDataFolder() { return engineDataFolder(); }

bool SetEngineDataFolderFromHeader(const char* headerPath) {
  const fs::path header(headerPath == nullptr ? "" : headerPath);
  const fs::path includeFolder = header.parent_path().parent_path();
  if (!header.is_absolute() || includeFolder.filename() != "hurlbane") {
    engineDataFolder().clear();
    return true;
  }
  const fs::path prefix = includeFolder.parent_path().parent_path();
  engineDataFolder() = (prefix / "share" / "hurlbane").lexically_normal().string() + "/";
  return true;
}

void ChooseDataFolder() {
  // Where the platform has no executable file (the web) the working directory's data/ stays.
  std::error_code error;
  const fs::path working = fs::current_path(error);
  dataFolder = FindDataFolder(working.string(), PlatformExecutablePath());
}

std::string FindDataFolder(const std::string& workingDirectory, const std::string& executablePath) {
  const std::string inWorkingDirectory = std::string(kDataFolderName) + "/";
  if (!workingDirectory.empty() && isFolder(fs::path(workingDirectory) / kDataFolderName)) {
    return inWorkingDirectory;
  }
  // A relative executable path would be looked up from the working directory again.
  const fs::path executable(executablePath);
  if (!executable.is_absolute()) return inWorkingDirectory;
  const fs::path folder = executable.parent_path();
  const fs::path candidates[] = {
      folder / kDataFolderName,
      folder.parent_path() / "share" / executable.filename() / kDataFolderName,
  };
  for (const fs::path& candidate : candidates) {
    if (isFolder(candidate)) return candidate.lexically_normal().string() + "/";
  }
  return inWorkingDirectory;
}
