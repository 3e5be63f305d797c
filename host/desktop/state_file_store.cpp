// gxtkApp's state file: the one state text in ".tavrikstate" of the working directory, or of the
// user's data folder for an application built to keep it there (host/state_folder.h).
//
// A save never loses the previous state: the new text goes to a temporary file beside the state
// file, which replaces the state file by rename only once every byte is on disk, and the folder is
// then synced so that the rename itself is kept. When the state file is a symbolic link, the file
// it leads to is the one replaced (its folder holds the temporary file), so the link stays a link.
// The replacement keeps the old file's mode and, where the process may, its owner; a state file
// the process may not write, or one with no write permission for anyone, is not replaced (-1),
// even by root.
//
// Links are followed only where the system itself would follow them for a program: a link that
// another user planted in a shared sticky folder (such as /tmp) is not followed unless that user
// also owns the folder, so nobody can point someone else's save or load at a file of theirs. Every
// link on the way is judged, and the path is walked one name at a time from open folders, never
// letting the system follow a link itself: what is judged is what is used.
//
// Temporary files are named after the file they replace with ".new0" to ".new7" appended. Each
// save claims one of these slots for itself by creating it exclusively and holding a lock on it
// until its rename, so saves running at once never touch each other's files. A file in a slot
// that nobody holds locked is the leftover of a save that was cut off, and the next save removes
// it: at most kStateTempSlots leftovers can ever exist. A slot the save cannot clear (another
// user's file in a sticky folder, a folder) is passed over; when no slot is left the save gives -1
// at once, never waiting for one.
//
// When no temporary file can be made beside the state file (a folder the process may not write),
// the save writes the state file in place, the plain way, without the guarantee above.
//
// In the user's data folder the same holds: its path is walked from "/" by the same rule, links on
// the way included. Every folder on that way is judged as well: one that another user owns (root
// aside), or that others may write, could have been made or changed by someone else to lead the
// save elsewhere, so the save gives -1 and the load the empty text. A sticky folder writable by
// all (such as /tmp) is the exception: nobody can remove or rename what another user has there,
// and a link planted there is judged by the rule above.
//
// A save makes no folder that a plain open would not need: only the missing folders of the user's
// data folder's own path, as the environment names it, with mode 0700, never a folder that the
// text of a link on the way names (a link to a missing folder fails the save, as it fails an
// open), and nothing on the way to the working directory's file. A load makes nothing, and reads
// no state.
#include "host/platform.h"

#include "host/regular_file.h"
#include "host/state_folder.h"
#include "runtime/text_codec.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kStateFileName = ".tavrikstate";
constexpr const char* kStateTempSuffix = ".new";
// Slots for temporary files: as many saves as this can run at once in one folder, and as many
// leftovers as this can exist after saves that were killed.
constexpr int kStateTempSlots = 8;
constexpr mode_t kStateFileMode = 0666;  // what fopen would create, before the umask
constexpr mode_t kPermissionBits = 07777;
constexpr mode_t kAnyWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;
// A folder where anyone may make names but only their owners may remove them: links planted there
// by one user are not followed for another.
constexpr mode_t kSharedStickyBits = S_ISVTX | S_IWOTH;
// Links followed from the state file to the file a save replaces; a longer chain is taken for a
// loop, as the kernel itself limits path resolution.
constexpr int kMaxLinkHops = 40;
// Folders a save makes on the way to the user's data folder: the user's alone, as that folder
// holds what the user's programs keep.
constexpr mode_t kStateFolderMode = 0700;
// The one user besides the process's own whose folders are trusted: root may change anything
// anyway, and owns the folders every path starts from ("/", "/home", "/tmp").
constexpr uid_t kRootUid = 0;

constexpr int kSaveCannotWrite = -1;
constexpr int kSaveShortWrite = -2;

// An open descriptor, closed when the object goes.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(-1); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int Get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0)
      close(fd_);
    fd_ = fd;
  }
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A name inside an open folder: where the state file is, once its links are followed. The folder
// is open for path walking only (O_PATH): names are looked up, created and renamed relative to it.
struct StatePlace {
  Descriptor folder;
  std::string name;
};

// A name still to be walked to the state file. mayMake: a name of the user's data folder's own
// path, which a save makes as a folder when it is missing; never a name of a link's text.
struct PendingName {
  std::string name;
  bool mayMake;
};

// The rule the kernel applies with fs.protected_symlinks: a link is followed when its folder is not
// both sticky and writable by all, when the link belongs to the process's user, or when the link
// and its folder have the same owner.
bool mayFollowLink(int folder, const struct stat& link) {
  struct stat info;
  if (fstat(folder, &info) != 0)
    return false;
  return (info.st_mode & kSharedStickyBits) != kSharedStickyBits || link.st_uid == geteuid() ||
         link.st_uid == info.st_uid;
}

// Whether a folder on the way to the user's state folder can be trusted with the save: nobody but
// the process's user and root may change which names it holds. Others may write a sticky folder
// writable by all, but only remove or rename their own names in it; links they plant there are
// refused by mayFollowLink. Write permission for the folder's group is the owner's own grant and
// is left to the owner.
bool isTrustedFolder(const struct stat& folder) {
  if (folder.st_uid != geteuid() && folder.st_uid != kRootUid)
    return false;
  return (folder.st_mode & S_IWOTH) == 0 ||
         (folder.st_mode & kSharedStickyBits) == kSharedStickyBits;
}

// The text of the link open as fd (an O_PATH descriptor of the link itself).
bool readLinkText(int fd, std::string* text) {
  char buffer[PATH_MAX];
  ssize_t length = readlinkat(fd, "", buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer)
    return false;
  text->assign(buffer, static_cast<size_t>(length));
  return true;
}

// Puts the names of path on pending so that its first name is walked next (pending is walked from
// its back), each with mayMake. Empty names and "." are dropped. Answers whether path names a
// folder (it ends in '/', "." or ".."): a link to a folder is never the state file itself.
bool pushNames(const std::string& path, bool mayMake, std::vector<PendingName>* pending) {
  std::vector<std::string> names;
  std::string::size_type begin = 0;
  while (begin <= path.size()) {
    std::string::size_type end = path.find('/', begin);
    if (end == std::string::npos)
      end = path.size();
    names.push_back(path.substr(begin, end - begin));
    begin = end + 1;
  }
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!name->empty() && *name != ".")
      pending->push_back({*name, mayMake});
  }
  const std::string& last = names.back();
  return last.empty() || last == "." || last == "..";
}

// Opens "/" into folder; false when it cannot, or when judged and it may not be trusted.
bool openRoot(Descriptor* folder, bool judged) {
  folder->Reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat info;
  return folder->Get() >= 0 &&
         (!judged || (fstat(folder->Get(), &info) == 0 && isTrustedFolder(info)));
}

// Walks from the state folder (host/state_folder.h) to the state file one name at a time, following
// each link only under mayFollowLink; on the way to the user's data folder every folder is judged
// by isTrustedFolder, and with makeFolders a missing name of that folder's own path is made. The
// place's name need not exist yet (a link to a file not made yet). False when there is no state
// folder, a link may not be followed, a folder may not be trusted, a name on the way is missing or
// no folder, or the chain of links does not end.
bool findStatePlace(StatePlace* place, bool makeFolders) {
  std::string stateFolder;
  if (!FindStateFolder(&stateFolder))
    return false;
  // "" is the working directory, the folder the user runs the program in; the user's data folder
  // is absolute, found from the environment, and judged all the way from "/".
  const bool judged = !stateFolder.empty();
  if (judged) {
    if (!openRoot(&place->folder, true))
      return false;
  } else {
    place->folder.Reset(open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (place->folder.Get() < 0)
      return false;
  }
  std::vector<PendingName> pending = {{kStateFileName, false}};
  pushNames(stateFolder, makeFolders, &pending);
  int hops = 0;
  while (!pending.empty()) {
    const PendingName next = pending.back();
    pending.pop_back();
    const std::string& name = next.name;
    const bool last = pending.empty();
    Descriptor entry(openat(place->folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.Get() < 0 && errno == ENOENT && next.mayMake) {
      // EEXIST: another save made it meanwhile; what is there now is judged like any folder.
      if (mkdirat(place->folder.Get(), name.c_str(), kStateFolderMode) != 0 && errno != EEXIST)
        return false;
      entry.Reset(openat(place->folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (entry.Get() < 0) {
      if (errno != ENOENT || !last)
        return false;
      place->name = name;
      return true;
    }
    struct stat info;
    if (fstat(entry.Get(), &info) != 0)
      return false;
    if (S_ISLNK(info.st_mode)) {
      std::string text;
      if (++hops > kMaxLinkHops || !mayFollowLink(place->folder.Get(), info) ||
          !readLinkText(entry.Get(), &text)) {
        return false;
      }
      if (text[0] == '/' && !openRoot(&place->folder, judged))
        return false;
      if (pushNames(text, false, &pending) && last)
        return false;
      continue;
    }
    if (last) {
      place->name = name;
      return true;
    }
    if (!S_ISDIR(info.st_mode) || (judged && !isTrustedFolder(info)))
      return false;
    place->folder.Reset(entry.Release());
  }
  return false;
}

// True when name in folder still refers to the file open as fd (nobody removed or replaced it).
bool nameIsFile(int folder, const std::string& name, int fd) {
  struct stat byName, byFd;
  return fstatat(folder, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 &&
         fstat(fd, &byFd) == 0 && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

// Removes what is in a slot when it is a leftover. True when the slot may be free now. A regular
// file that a running save holds locked stays. A file this process may not even open (another
// user's, made private) cannot show whether its save still runs; it is removed all the same, and
// such a save, if it runs, fails its rename and reports -1 rather than store anything else. A
// link is removed (a save never makes one); a folder or any other kind of file is left alone, and
// so is whatever the folder does not let this process remove.
bool removeIfLeftover(int folder, const std::string& name) {
  struct stat info;
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT;
  if (S_ISLNK(info.st_mode))
    return unlinkat(folder, name.c_str(), 0) == 0;
  if (!S_ISREG(info.st_mode))
    return false;
  int fd = openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return true;
    return (errno == EACCES || errno == ELOOP) && unlinkat(folder, name.c_str(), 0) == 0;
  }
  bool leftover = flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsFile(folder, name, fd);
  if (leftover)
    leftover = unlinkat(folder, name.c_str(), 0) == 0;
  close(fd);
  return leftover;
}

std::string tempNameOf(const std::string& target, int slot) {
  return target + kStateTempSuffix + std::to_string(slot);
}

// Removes every leftover beside target, so that cut-off saves never pile up.
void removeLeftovers(int folder, const std::string& target) {
  for (int slot = 0; slot < kStateTempSlots; ++slot) {
    removeIfLeftover(folder, tempNameOf(target, slot));
  }
}

// Claims a slot beside target: a new file, created exclusively with mode and locked. Returns its
// descriptor and name, or -1 with errno set by the failed create (EEXIST when no slot was free).
// One pass over the slots, no waiting: a save never stalls the program's loop.
int claimTempFile(int folder, const std::string& target, mode_t mode, std::string* tempName) {
  for (int slot = 0; slot < kStateTempSlots; ++slot) {
    std::string name = tempNameOf(target, slot);
    // Twice: once more after removing a leftover found in the slot.
    for (int attempt = 0; attempt < 2; ++attempt) {
      int fd =
          openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) {
        // Another save may have taken the new file for a leftover before the lock was in place.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && nameIsFile(folder, name, fd)) {
          *tempName = name;
          return fd;
        }
        close(fd);
        break;
      }
      if (errno != EEXIST)
        return -1;
      if (!removeIfLeftover(folder, name))
        break;
    }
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
void syncFolder(int folder) {
  int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  fsync(fd);
  close(fd);
}

// The plain save: the file itself emptied and written, only when it is (or becomes) a regular file.
int saveInPlace(const StatePlace& place, String state) {
  int fd = openat(place.folder.Get(), place.name.c_str(),
                  O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, kStateFileMode);
  if (fd < 0)
    return kSaveCannotWrite;
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ftruncate(fd, 0) != 0) {
    close(fd);
    return kSaveCannotWrite;
  }
  return writeAndClose(fd, state) ? 0 : kSaveShortWrite;
}

// Whether the existing state file at place may be replaced, and its status in *old. The checks are
// made on the file opened for writing, so they judge the very file the name held.
bool mayReplace(const StatePlace& place, struct stat* old) {
  // Only a regular file holds a state; a device or a FIFO is never opened for writing.
  if (!S_ISREG(old->st_mode))
    return false;
  int probe = openat(place.folder.Get(), place.name.c_str(),
                     O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (probe < 0)
    return false;  // the process may not change it
  bool regular = fstat(probe, old) == 0 && S_ISREG(old->st_mode);
  close(probe);
  // Root may write any file: a file that nobody may write is read-only by its mode as well.
  return regular && (old->st_mode & kAnyWriteBits) != 0;
}

}  // namespace

String LoadStateText() {
  StatePlace place;
  if (!findStatePlace(&place, false))
    return String();
  // O_NONBLOCK: a FIFO opens at once and is then refused for not being a regular file.
  int fd = openat(place.folder.Get(), place.name.c_str(),
                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return String();
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<uint64_t>(info.st_size) > MaxFileBytes(FileKind::Text)) {
    close(fd);
    return String();
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    return String();
  }
  String text = LoadText(file, static_cast<int>(MaxFileBytes(FileKind::Text)));
  std::fclose(file);
  return text;
}

int SaveStateText(String state) {
  if (!TextFitsFileKind(state, FileKind::Text))
    return kSaveCannotWrite;
  StatePlace place;
  if (!findStatePlace(&place, true))
    return kSaveCannotWrite;
  const int folder = place.folder.Get();

  struct stat old;
  bool exists = fstatat(folder, place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT)
    return kSaveCannotWrite;
  mode_t mode = kStateFileMode;
  if (exists) {
    if (!mayReplace(place, &old))
      return kSaveCannotWrite;
    mode = old.st_mode & kPermissionBits;
  }

  removeLeftovers(folder, place.name);
  std::string tempName;
  int fd = claimTempFile(folder, place.name, mode, &tempName);
  if (fd < 0) {
    // Only a folder the process may not write sends the save to the plain in-place write; after
    // any other failure (a full disk, no descriptors left) that write would most likely empty the
    // one good copy and then fail.
    if (errno == EACCES || errno == EPERM)
      return saveInPlace(place, state);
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
    unlinkat(folder, tempName.c_str(), 0);
    return kSaveCannotWrite;
  }
  bool written = writeAndClose(fd, state);
  int result = 0;
  if (!written) {
    unlinkat(folder, tempName.c_str(), 0);
    result = kSaveShortWrite;
  } else if (renameat(folder, tempName.c_str(), folder, place.name.c_str()) != 0) {
    unlinkat(folder, tempName.c_str(), 0);
    result = kSaveCannotWrite;
  } else {
    syncFolder(folder);
  }
  close(lock);
  return result;
}
