// Data folder: the working directory's data/, or the one found from the executable's location.
#include "host/data_folder.h"

#include "host/platform.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

const char* const kDataFolderName = "data";

std::string dataFolder = "data/";

// Made on first use: an application's static initialiser sets it before main, possibly before this
// file's own globals are initialised.
std::string& engineDataFolder() {
  static std::string folder;
  return folder;
}

// Paths are '/'-separated text, taken apart and put together the way the places above are named:
// no library of path objects is needed (on the web it would be a large part of the program).

// The path without its last element and the separators before it; the root stays.
std::string parentOf(const std::string& path) {
  const size_t last = path.find_last_of('/');
  if (last == std::string::npos)
    return "";
  const size_t kept = path.find_last_not_of('/', last);
  return kept == std::string::npos ? "/" : path.substr(0, kept + 1);
}

// The last element: what follows the last separator.
std::string lastElementOf(const std::string& path) {
  const size_t last = path.find_last_of('/');
  return last == std::string::npos ? path : path.substr(last + 1);
}

std::string joined(const std::string& folder, const char* element) {
  if (!folder.empty() && folder.back() == '/')
    return folder + element;
  return folder + "/" + element;
}

// An absolute path with its "." elements and repeated separators gone and each ".." taking away
// the element before it (none above the root), by the text alone; ends in '/'.
std::string normalFolder(const std::string& path) {
  std::vector<std::string> elements;
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string::npos)
      end = path.size();
    const std::string element = path.substr(at, end - at);
    if (element == "..") {
      if (!elements.empty())
        elements.pop_back();
    } else if (!element.empty() && element != ".") {
      elements.push_back(element);
    }
    at = end + 1;
  }
  std::string folder = "/";
  for (const std::string& element : elements)
    folder += element + "/";
  return folder;
}

// A folder that cannot be examined counts as missing.
bool isFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string workingDirectory() {
  std::vector<char> buffer(256);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE)
      return "";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

}  // namespace

const std::string& DataFolder() {
  return dataFolder;
}

const std::string& EngineDataFolder() {
  return engineDataFolder();
}

bool SetEngineDataFolderFromHeader(const char* headerPath) {
  const std::string header = headerPath == nullptr ? "" : headerPath;
  const std::string includeFolder = parentOf(parentOf(header));
  if (header.empty() || header[0] != '/' || lastElementOf(includeFolder) != "hurlbane") {
    engineDataFolder().clear();
    return true;
  }
  const std::string prefix = parentOf(parentOf(includeFolder));
  engineDataFolder() = normalFolder(joined(joined(prefix, "share"), "hurlbane"));
  return true;
}

void ChooseDataFolder() {
  // Where the platform has no executable file (the web) the working directory's data/ stays.
  dataFolder = FindDataFolder(workingDirectory(), PlatformExecutablePath());
}

std::string FindDataFolder(const std::string& workingDirectory, const std::string& executablePath) {
  const std::string inWorkingDirectory = std::string(kDataFolderName) + "/";
  if (!workingDirectory.empty() && isFolder(joined(workingDirectory, kDataFolderName))) {
    return inWorkingDirectory;
  }
  // A relative executable path would be looked up from the working directory again.
  if (executablePath.empty() || executablePath[0] != '/')
    return inWorkingDirectory;
  const std::string folder = parentOf(executablePath);
  const std::string candidates[] = {
      joined(folder, kDataFolderName),
      joined(joined(joined(parentOf(folder), "share"), lastElementOf(executablePath).c_str()),
             kDataFolderName),
  };
  for (const std::string& candidate : candidates) {
    if (isFolder(candidate))
      return normalFolder(candidate);
  }
  return inWorkingDirectory;
}
