// Data folder: the working directory's data/, or the one found from the executable's location.
#include "host/data_folder.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

const char* const kDataFolderName = "data";
// Where the running program's executable is, as the Linux kernel reports it; elsewhere (the web)
// it does not exist and the working directory's data/ stays.
const char* const kExecutableLink = "/proc/self/exe";

std::string dataFolder = "data/";
std::string engineDataFolder;

// No exception leaves here: a folder that cannot be examined counts as missing.
bool isFolder(const fs::path& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

}  // namespace

const std::string& DataFolder() { return dataFolder; }

const std::string& EngineDataFolder() { return engineDataFolder; }

bool SetEngineDataFolderFromHeader(const char* headerPath) {
  const fs::path header(headerPath == nullptr ? "" : headerPath);
  const fs::path includeFolder = header.parent_path().parent_path();
  if (!header.is_absolute() || includeFolder.filename() != "hurlbane") {
    engineDataFolder.clear();
    return true;
  }
  const fs::path prefix = includeFolder.parent_path().parent_path();
  engineDataFolder = (prefix / "share" / "hurlbane").lexically_normal().string() + "/";
  return true;
}

void ChooseDataFolder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink(kExecutableLink, error);
  const fs::path working = fs::current_path(error);
  dataFolder = FindDataFolder(working.string(), executable.string());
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
