// The web's process environment (host/platform.h): a page has no executable file and no user
// folder, its allocator keeps all it takes (WebAssembly's memory never shrinks), the browser's
// sound library writes no log to keep off standard error, and the Ogg Vorbis decoder is there only
// when the page's link asked for it.
#include "host/platform.h"
#include "host/vorbis_library.h"

// Weak: a page whose data folder holds no Ogg stream is linked without the library, and its
// address is then null (cmake/HurlbaneWeb.cmake names it to the link of the other pages).
extern "C" const VorbisLibrary hurlbane_vorbis_library __attribute__((weak));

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

const VorbisLibrary* PlatformVorbisLibrary() {
  return &hurlbane_vorbis_library;
}
