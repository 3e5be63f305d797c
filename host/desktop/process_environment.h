// The desktop's rule for the user's data folder, apart from the environment it reads, so that its
// cases can be checked without changing the process's environment. PlatformUserDataFolder
// (host/platform.h) applies it to $XDG_DATA_HOME and $HOME.
//
// The rule: $XDG_DATA_HOME/ when XDG_DATA_HOME is an absolute path (a relative one is ignored, as
// the base-directory convention asks: it would depend on the working directory), else
// $HOME/.local/share/ when HOME is one, else none.
//
// Use:
//   std::string folder = FindUserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
//   std::string state = FindUserStateFolder(xdgDataHome, home, "snake");   // the state folder
#pragma once

#include <string>

// The rule above for the values of XDG_DATA_HOME and HOME (either may be null). Returns the
// absolute folder, ending in '/', or "" when neither variable is an absolute path.
std::string FindUserDataFolder(const char* xdgDataHome, const char* home);

// The state folder of an application (host/state_folder.h) for the values of XDG_DATA_HOME and
// HOME: appName's folder in FindUserDataFolder's, or "" when there is none or the name is not one
// folder name.
std::string FindUserStateFolder(const char* xdgDataHome, const char* home,
                                const std::string& appName);
