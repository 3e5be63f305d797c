// The web's process environment (host/platform.h): a page has no executable file and no user
// folder, its allocator keeps all it takes (WebAssembly's memory never shrinks), and the browser's
// sound library writes no log to keep off standard error.
#include "host/platform.h"

std::string PlatformExecutablePath() {
  return std::string();
}

std::string PlatformUserDataFolder() {
  return std::string();
}

void TunePlatformHeap() {}

int MutePlatformSoundLog() {
  return -1;
}

void RestorePlatformSoundLog(int /*saved*/) {}
