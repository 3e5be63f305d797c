// gxtkApp's state file: the one state text in ".tavrikstate" of the working directory.
//
// A save never loses the previous state: the new text goes to a temporary file beside the state
// file, which replaces the state file by rename only once every byte is on disk, and the folder is
// then synced so that the rename itself is kept. When the state file is a symbolic link, the file
// it leads to is the one replaced (its folder holds the temporary file), so the link stays a link.
// The replacement keeps the old file's mode and, where the process may, its owner; a state file
// the process may not write is not replaced (-1).
//
// Temporary files are named after the file they replace with ".new0" to ".new7" appended. Each
// save claims one of these slots for itself by creating it exclusively and holding a lock on it
// until its rename, so saves running at once never touch each other's files. A file in a slot
// that nobody holds locked is the leftover of a save that was cut off, and the next save removes
// it: at most kStateTempSlots leftovers can ever exist.
//
// When no temporary file can be made beside the state file (a folder the process may not write),
// the save writes the state file in place, the plain way, without the guarantee above.
#include "host/state_file_store.h"

#include "host/regular_file.h"
#include "runtime/text_codec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace {

constexpr const char* kStateFileName = ".tavrikstate";
constexpr const char* kStateTempSuffix = ".new";
// Slots for temporary files: as many saves as this can run at once in one folder, and as many
// leftovers as this can exist after saves that were killed.
constexpr int kStateTempSlots = 8;
constexpr mode_t kStateFileMode = 0666;  // what fopen would create, before the umask
constexpr mode_t kPermissionBits = 07777;
// Links followed from the state file to the file a save replaces; a longer chain is taken for a
// loop, as the kernel itself limits path resolution.
constexpr int kMaxLinkHops = 40;
// When every slot is held by a running save, the save waits for one to finish: this many rounds of
// this many microseconds, then gives up with -1 rather than wait for ever on a stopped process.
constexpr int kBusyRounds = 100;
constexpr useconds_t kBusyWaitMicros = 10000;

constexpr int kSaveCannotWrite = -1;
constexpr int kSaveShortWrite = -2;

std::string folderOf(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The file a save replaces: the state file itself or, when it is a symbolic link, the file at the
// end of its chain of links (which need not exist yet). False when a link cannot be read or the
// chain does not end.
bool resolveSaveTarget(std::string* target) {
  std::string path = kStateFileName;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      *target = path;
      return true;
    }
    char link[PATH_MAX];
    ssize_t length = readlink(path.c_str(), link, sizeof link - 1);
    if (length <= 0) return false;
    link[length] = '\0';
    path = link[0] == '/' ? std::string(link) : folderOf(path) + link;
  }
  return false;
}

// True when name still refers to the file open as fd (nobody removed or replaced it meanwhile).
bool nameIsFile(const std::string& name, int fd) {
  struct stat byName, byFd;
  return lstat(name.c_str(), &byName) == 0 && fstat(fd, &byFd) == 0 &&
         byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

// Removes the file in a slot when no running save holds it. True when the slot may be free now.
// A file this process may not even open (another user's, made private) cannot show whether its
// save still runs; it is removed all the same, and such a save, if it runs, fails its rename and
// reports -1 rather than store anything else.
bool removeIfLeftover(const std::string& name) {
  int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    return (errno == EACCES || errno == ELOOP) && unlink(name.c_str()) == 0;
  }
  bool leftover = flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsFile(name, fd);
  if (leftover) leftover = unlink(name.c_str()) == 0;
  close(fd);
  return leftover;
}

std::string tempNameOf(const std::string& target, int slot) {
  return target + kStateTempSuffix + std::to_string(slot);
}

// Removes every leftover beside target, so that cut-off saves never pile up.
void removeLeftovers(const std::string& target) {
  for (int slot = 0; slot < kStateTempSlots; ++slot) {
    std::string name = tempNameOf(target, slot);
    struct stat info;
    if (lstat(name.c_str(), &info) == 0) removeIfLeftover(name);
  }
}

// Claims a slot beside target: a new file, created exclusively with mode and locked. Returns its
// descriptor and name, or -1 with errno set by the failed create (EEXIST when every slot stayed
// busy).
int claimTempFile(const std::string& target, mode_t mode, std::string* tempName) {
  for (int round = 0; round < kBusyRounds; ++round) {
    for (int slot = 0; slot < kStateTempSlots; ++slot) {
      std::string name = tempNameOf(target, slot);
      // Twice: once more after removing a leftover found in the slot.
      for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
          // Another save may have taken the new file for a leftover before the lock was in place.
          if (flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsFile(name, fd)) {
            *tempName = name;
            return fd;
          }
          close(fd);
          break;
        }
        if (errno != EEXIST) return -1;
        if (!removeIfLeftover(name)) break;
      }
    }
    usleep(kBusyWaitMicros);
  }
  errno = EEXIST;
  return -1;
}

// Writes the encoded text to fd and closes it; true when every byte reached the disk.
bool writeAndClose(int fd, String state) {
  FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    close(fd);
    return false;
  }
  bool written = SaveText(state, file);
  written = std::fflush(file) == 0 && written;
  written = fsync(fileno(file)) == 0 && written;
  written = std::fclose(file) == 0 && written;
  return written;
}

// Makes a rename in folder survive a power cut. A failure here does not undo the save.
void syncFolder(const std::string& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The plain save: the file itself emptied and written.
int saveInPlace(const std::string& target, String state) {
  int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kStateFileMode);
  if (fd < 0) return kSaveCannotWrite;
  return writeAndClose(fd, state) ? 0 : kSaveShortWrite;
}

}  // namespace

String LoadStateText() {
  FILE* file = OpenRegularFile(kStateFileName, FileKind::Text, nullptr);
  if (file == nullptr) return String();
  String text = LoadText(file, static_cast<int>(MaxFileBytes(FileKind::Text)));
  std::fclose(file);
  return text;
}

int SaveStateText(String state) {
  if (!TextFitsFileKind(state, FileKind::Text)) return kSaveCannotWrite;
  std::string target;
  if (!resolveSaveTarget(&target)) return kSaveCannotWrite;

  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  mode_t mode = kStateFileMode;
  if (exists) {
    // Only a regular file holds a state; a device or a FIFO is never replaced or written.
    if (!S_ISREG(old.st_mode)) return kSaveCannotWrite;
    int probe = open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return kSaveCannotWrite;  // read-only: the save may not change it
    close(probe);
    mode = old.st_mode & kPermissionBits;
  }

  removeLeftovers(target);
  std::string tempName;
  int fd = claimTempFile(target, mode, &tempName);
  if (fd < 0) {
    // Only a folder the process may not write sends the save to the plain in-place write; after
    // any other failure (a full disk, no descriptors left) that write would most likely empty the
    // one good copy and then fail.
    if (errno == EACCES || errno == EPERM) return saveInPlace(target, state);
    return kSaveCannotWrite;
  }
  if (exists) {
    // The owner first: a change of owner may clear the set-id bits that the mode then restores.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Only a privileged process may give a file away; the file stays the saver's own.
    }
    fchmod(fd, mode);
  }

  // The lock lives as long as any descriptor of the file: a copy keeps it until the rename.
  int lock = dup(fd);
  if (lock < 0) {
    close(fd);
    unlink(tempName.c_str());
    return kSaveCannotWrite;
  }
  bool written = writeAndClose(fd, state);
  int result = 0;
  if (!written) {
    unlink(tempName.c_str());
    result = kSaveShortWrite;
  } else if (std::rename(tempName.c_str(), target.c_str()) != 0) {
    unlink(tempName.c_str());
    result = kSaveCannotWrite;
  } else {
    syncFolder(folderOf(target));
  }
  close(lock);
  return result;
}

