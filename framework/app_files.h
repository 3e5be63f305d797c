// Files for applications: the one saved state text, kept between runs, and text files shipped in
// the data/ folder, forwarded to the host application.
//
// Use:
//   int best = ParseNumber(qv_app_LoadState());     // "" on the first run
//   qv_app_SaveState(String::FromChars("1200"));      // replaces the whole saved text
//   String level = qv_app_LoadString(String::FromChars("level1.txt"));
//
// The state is one text of the application's own making, in the file .tavrikstate of the working
// directory (one per working directory, not per application), or of the user's data folder for an
// application built with STATE user (host/state_folder.h). Data files are read from
// the data folder (data/ under the working directory, else the data/ beside the program; see
// host/data_folder.h), in UTF-8, UTF-16 (with its mark) or 8-bit text. Reading and
// writing are whole-file and synchronous. Every function raises a runtime error when called before
// the app device exists; failures of the files themselves are results, never errors.
#pragma once

#include "runtime/string.h"

// The saved state text, or "" when nothing was saved (or the file cannot be read).
String qv_app_LoadState();
// Saves state in place of the previous one: 0 when written, -1 when it cannot be written (the
// file or its folder is read-only, or the text is larger than the loader reads), -2 when it was
// written only in part. The previous state survives a failed save, except when the folder lets no
// temporary file be made beside the state file and the file is written in place.
int qv_app_SaveState(String state);
// The text of the file <data folder>/<path>, or "" when it cannot be opened.
String qv_app_LoadString(String path);
