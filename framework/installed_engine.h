// The installed engine's own files for an application built with pkg-config: the default font.
//
// A CMake build (hurlbane_add_app) stages the default font into the application's data/. A program
// built with `pkg-config --cflags --libs hurlbane` has no such step, so hurlbane.pc defines
// HURLBANE_PKG_CONFIG and this header, included by framework/app.h, names the installed engine to
// the host from its own path, <prefix>/include/hurlbane/framework/installed_engine.h: a data file
// that the program's data/ lacks is then read from <prefix>/share/hurlbane/, where the package
// keeps the default font (host/data_folder.h). A font of the program's own in its data/ still
// comes first. Nothing here for other builds.
#pragma once

#ifdef HURLBANE_PKG_CONFIG
// Defined by the host (host/data_folder.h, which declares it too): declared here so that an
// application needs none of the host's headers.
bool SetEngineDataFolderFromHeader(const char* headerPath);

// Set before main runs (the window and the font are loaded later), once in each file that
// includes this, always to the same folder. Not an inline variable: GCC emits no initialiser for
// one that nothing reads.
[[maybe_unused]] static const bool qv_app_installedEngineNamed =
    SetEngineDataFolderFromHeader(__FILE__);
#endif
