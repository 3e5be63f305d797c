// State folder: the working directory, or the application's folder in the user's data folder.
#include "host/state_folder.h"

#include "host/platform.h"

namespace {

// Not owned; null while the state file stays in the working directory. Constant-initialised, so a
// static initialiser of the application may set it before main runs.
const char* userFolderName = nullptr;

// One name of a path: not empty, no '/', and not one of the two that name a folder already there.
bool isFolderName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

}  // namespace

bool SetStateInUserFolder(const char* appName) {
  userFolderName = appName;
  return true;
}

void SetStateInWorkingDirectory() {
  userFolderName = nullptr;
}

bool FindStateFolder(std::string* folder) {
  folder->clear();
  if (userFolderName == nullptr)
    return true;
  *folder = StateFolderIn(PlatformUserDataFolder(), userFolderName);
  return !folder->empty();
}

std::string StateFolderIn(const std::string& userDataFolder, const std::string& appName) {
  if (userDataFolder.empty() || !isFolderName(appName))
    return "";
  return userDataFolder + appName + "/";
}
