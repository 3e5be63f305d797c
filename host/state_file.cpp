// gxtkApp's file operations: the one state text in ".tavrikstate" of the working directory, and
// text files under data/.
//
// A save never loses the previous state: the new text goes to a fresh file in the same folder,
// which replaces the state file by rename only once every byte is on disk.
#include "host/app.h"

#include "host/data_file.h"
#include "runtime/text_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kStateFileName = ".tavrikstate";
// mkstemp replaces the six X with a name no other file in the folder has.
constexpr char kStateTempTemplate[] = ".tavrikstate.XXXXXX";
constexpr mode_t kStateFileMode = 0666;  // what fopen would create, before the umask

constexpr int kSaveCannotWrite = -1;
constexpr int kSaveShortWrite = -2;

// The mode a plain fopen would give a new file; mkstemp's own 0600 would hide the state from
// other users who could read it before.
mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return kStateFileMode & ~mask;
}

}  // namespace

String gxtkApp::LoadState() {
  FILE* file = std::fopen(kStateFileName, "rb");
  if (file == nullptr) return String();
  String text = LoadText(file);
  std::fclose(file);
  return text;
}

int gxtkApp::SaveState(String state) {
  char tempName[sizeof kStateTempTemplate];
  std::memcpy(tempName, kStateTempTemplate, sizeof tempName);
  int fd = mkstemp(tempName);
  if (fd < 0) return kSaveCannotWrite;
  fchmod(fd, newFileMode());
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    unlink(tempName);
    return kSaveCannotWrite;
  }

  bool written = SaveText(state, file);
  written = std::fflush(file) == 0 && written;
  written = fsync(fileno(file)) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written) {
    unlink(tempName);
    return kSaveShortWrite;
  }
  if (std::rename(tempName, kStateFileName) != 0) {
    unlink(tempName);
    return kSaveCannotWrite;
  }
  return 0;
}

String gxtkApp::LoadString(String path) {
  FILE* file = OpenDataFile(path);
  if (file == nullptr) return String();
  String text = LoadText(file);
  std::fclose(file);
  return text;
}
