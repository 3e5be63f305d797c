// State folder: where the desktop keeps an application's state file, chosen when the application
// is built: the working directory (the default, as the game does) or the user's data folder.
//
// The rule for the user's data folder: NAME/ in the platform's folder for the user's data
// (PlatformUserDataFolder, host/platform.h; on the desktop $XDG_DATA_HOME/NAME/ when XDG_DATA_HOME
// is an absolute path, else $HOME/.local/share/NAME/ when HOME is one); with none there is no
// folder, and the store's save gives -1 and its load the empty text. NAME is the application's
// own (its target name, unless its build gives another), so two applications never share a state
// file. The folder and its missing parents are made, with mode 0700, by the first save: only the
// names of this path, never a folder that a link on the way names. On the desktop a folder on the way that
// another user owns (root aside) or that others may write, other than a shared sticky folder such
// as /tmp, is refused: the save gives -1 and the load the empty text.
//
// Use (the source hurlbane_add_app makes for STATE user does this):
//   static const bool stateSet = SetStateInUserFolder("snake");
//   std::string folder;
//   if (FindStateFolder(&folder)) ...   // what the desktop store does: "" is the working directory
//
// Not here: the web, whose store keeps one state for each page of an origin in the browser and
// reads no setting of this file. The environment is read at each call, never cached.
#pragma once

#include <string>

// Keeps the state file in the user's data folder under appName from now on. appName is not owned:
// it points at a string literal of the application's build. Returns true, so that a
// namespace-scope initialiser can call it.
bool SetStateInUserFolder(const char* appName);

// Keeps the state file in the working directory again (the default).
void SetStateInWorkingDirectory();

// The folder the state file is kept in now, ending in '/', or "" for the working directory.
// False, with *folder emptied, when the user's data folder is chosen and the rule finds none.
bool FindStateFolder(std::string* folder);

// appName's folder in userDataFolder (an absolute path ending in '/', as PlatformUserDataFolder
// gives it), ending in '/'; "" when userDataFolder is "" or the name is empty, holds a '/' or is
// "." or "..".
std::string StateFolderIn(const std::string& userDataFolder, const std::string& appName);
