// State folder: the working directory, or the user's data folder found from the environment.
#include "host/state_folder.h"

#include <cstdlib>

namespace {

// Where the user's data lives when XDG_DATA_HOME does not say, relative to HOME.
constexpr const char* kDefaultDataHome = ".local/share";

// Not owned; null while the state file stays in the working directory. Constant-initialised, so a
// static initialiser of the application may set it before main runs.
const char* userFolderName = nullptr;

bool isAbsolutePath(const char* path) {
  return path != nullptr && path[0] == '/';
}

// One name of a path: not empty, no '/', and not one of the two that name a folder already there.
bool isFolderName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

// path with exactly one '/' at its end.
std::string asFolder(std::string path) {
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  return path + "/";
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
  *folder = FindUserStateFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), userFolderName);
  return !folder->empty();
}

std::string FindUserStateFolder(const char* xdgDataHome, const char* home,
                                const std::string& appName) {
  if (!isFolderName(appName))
    return "";
  // A relative XDG_DATA_HOME is ignored, as the base-directory convention asks: it would depend on
  // the working directory.
  if (isAbsolutePath(xdgDataHome))
    return asFolder(xdgDataHome) + appName + "/";
  if (isAbsolutePath(home))
    return asFolder(home) + kDefaultDataHome + "/" + appName + "/";
  return "";
}
