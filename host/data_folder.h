// Data folder: which data/ the program's data files are read from, chosen once at start-up.
//
// The rule: data/ under the working directory when the working directory holds one (nothing
// changes for a program started beside its data); otherwise the data/ beside the executable; for
// an installed program <prefix>/share/<program>/data beside <prefix>/bin/<program>; and when none
// of these exists, data/ under the working directory again.
//
// Use:
//   ChooseDataFolder();                             // program entry, once, before AppMain
//   std::string name = DataFolder() + "font.png";   // what OpenDataFile does
//
// Not here: the state file (host/state_folder.h). The folder is not watched: a data/ made in the
// working directory after start-up is not taken. Programs that never call ChooseDataFolder (the
// tests) read data/ of the working directory.
#pragma once

#include <string>

// The folder data file names are appended to, with its trailing '/': "data/" (relative to the
// working directory) until ChooseDataFolder picks another. Its bytes reach the file system as they
// are.
const std::string& DataFolder();

// Sets DataFolder() by FindDataFolder for the working directory and the running executable.
void ChooseDataFolder();

// The installed engine's own files (the default font), where a data file is looked for when the
// data folder lacks it: "" (none) unless an application built with pkg-config names it
// (framework/installed_engine.h). Ends in '/' when set.
const std::string& EngineDataFolder();

// Sets EngineDataFolder() to <prefix>/share/hurlbane/ for an installed header's absolute path,
// <prefix>/include/hurlbane/<layer>/<name>.h; a path of another form (a source tree's) sets "".
// Returns true, so that a namespace-scope initialiser can call it.
bool SetEngineDataFolderFromHeader(const char* headerPath);

// The rule above for a working directory and an executable's absolute path (either may be empty,
// and a relative executable path counts as empty). Returns "data/" when the working directory's
// data/ is taken or nothing else is found, otherwise the absolute folder found, ending in '/'.
std::string FindDataFolder(const std::string& workingDirectory, const std::string& executablePath);
