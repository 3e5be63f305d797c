// gxtkApp's file operations: the one state text in ".tavrikstate" of the working directory, and
// text files under data/.
//
// A save never loses the previous state: the new text goes to a fresh file in the same folder,
// which replaces the state file by rename only once every byte is on disk. That file has one fixed
// name, so a save cut off by the end of the process leaves at most one leftover, which the next
// save removes.
#include "host/app.h"

#include "host/data_file.h"
#include "runtime/text_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr const char* kStateFileName = ".tavrikstate";
constexpr const char* kStateTempName = ".tavrikstate.new";
constexpr mode_t kStateFileMode = 0666;  // what fopen would create, before the umask

constexpr int kSaveCannotWrite = -1;
constexpr int kSaveShortWrite = -2;

}  // namespace

String gxtkApp::LoadState() {
  FILE* file = std::fopen(kStateFileName, "rb");
  if (file == nullptr) return String();
  String text = LoadText(file);
  std::fclose(file);
  return text;
}

int gxtkApp::SaveState(String state) {
  const char* tempName = kStateTempName;
  // A leftover of an interrupted save is removed rather than reused: a new file gets the mode of a
  // plain create, whoever made the old one and whatever mode it has.
  unlink(tempName);
  int fd = open(tempName, O_WRONLY | O_CREAT | O_EXCL, kStateFileMode);
  if (fd < 0) return kSaveCannotWrite;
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
