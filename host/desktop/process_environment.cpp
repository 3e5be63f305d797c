// The desktop's process environment (host/platform.h): the executable's path as the Linux kernel
// reports it, the user's data folder from the XDG variables, glibc's heap tuning, the sound
// library's log kept off standard error by pointing descriptor 2 at /dev/null, and the Ogg Vorbis
// decoder, always linked.
#include "host/desktop/process_environment.h"

#include "host/platform.h"
#include "host/state_folder.h"
#include "host/vorbis_library.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Where the running program's executable is.
constexpr char kExecutableLink[] = "/proc/self/exe";

// Where the user's data lives when XDG_DATA_HOME does not say, relative to HOME.
constexpr char kDefaultDataHome[] = ".local/share";

// The OpenGL driver allocates and frees megabytes in every frame (vertex uploads, binned
// triangles). If the heap hands them back to the system, every frame faults fresh pages in again:
// with a software renderer that was more than half of a busy frame. Freed memory is kept for reuse
// up to kHeapKeptBytes, and blocks below kHeapMappedBytes (far above the driver's largest, about
// a megabyte) come from the heap instead of mappings of their own, which are always returned.
constexpr int kHeapKeptBytes = 64 << 20;
constexpr int kHeapMappedBytes = 32 << 20;

constexpr char kNowhere[] = "/dev/null";

bool isAbsolutePath(const char* path) {
  return path != nullptr && path[0] == '/';
}

// path with exactly one '/' at its end.
std::string asFolder(std::string path) {
  while (!path.empty() && path.back() == '/')
    path.pop_back();
  return path + "/";
}

}  // namespace

std::string FindUserDataFolder(const char* xdgDataHome, const char* home) {
  if (isAbsolutePath(xdgDataHome))
    return asFolder(xdgDataHome);
  if (isAbsolutePath(home))
    return asFolder(home) + kDefaultDataHome + "/";
  return "";
}

std::string FindUserStateFolder(const char* xdgDataHome, const char* home,
                                const std::string& appName) {
  return StateFolderIn(FindUserDataFolder(xdgDataHome, home), appName);
}

// ===============================================================================================
// The platform's calls

std::string PlatformExecutablePath() {
  std::error_code error;
  return std::filesystem::read_symlink(kExecutableLink, error).string();
}

std::string PlatformUserDataFolder() {
  return FindUserDataFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

void TunePlatformHeap() {
  mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes);
  mallopt(M_MMAP_THRESHOLD, kHeapMappedBytes);
}

int MutePlatformSoundLog() {
  int nowhere = open(kNowhere, O_WRONLY | O_CLOEXEC);
  if (nowhere < 0)
    return -1;
  std::fflush(stderr);
  int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
    close(saved);
    saved = -1;
  }
  close(nowhere);
  return saved;
}

void RestorePlatformSoundLog(int saved) {
  if (saved < 0)
    return;
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}

// A desktop program may open any Ogg file it finds, so the decoder is always linked.
const VorbisLibrary* PlatformVorbisLibrary() {
  return &hurlbane_vorbis_library;
}
