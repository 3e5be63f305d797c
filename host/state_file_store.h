// The state-file store: the one state text an application keeps between runs, read by
// gxtkApp::LoadState and written by gxtkApp::SaveState. Each platform provides both functions:
// host/desktop/state_file_store.cpp keeps ".tavrikstate" in the working directory (or in the
// user's data folder, host/state_folder.h), host/web/state_file_store.cpp keeps the text in the
// browser's storage for the page.
//
// Use (gxtkApp does this; applications call qv_app_LoadState and qv_app_SaveState):
//   String saved = LoadStateText();         // empty when there is no state yet
//   int result = SaveStateText(text);       // 0 once the text is kept, negative otherwise
#pragma once

#include "runtime/string.h"

// The stored text; an empty text when nothing is stored or it cannot be read.
String LoadStateText();

// Replaces the stored text. Returns 0 once it is kept; -1 when the store may not or cannot be
// written (the previous text is kept), -2 when it was written short.
int SaveStateText(String state);
