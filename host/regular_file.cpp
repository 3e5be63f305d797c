// Opening files for reading: the open that cannot block, the regular-file and size checks on the
// opened descriptor, and the limits of each kind of file.
#include "host/regular_file.h"

#include "runtime/text_codec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr uint64_t kMebibyte = uint64_t{1} << 20;
// Texts are the state file and data texts: far beyond any text an application keeps, and small
// enough that its decoded units (two bytes each) stay a modest part of memory.
constexpr uint64_t kMaxTextFileBytes = 16 * kMebibyte;
// About six minutes of 16-bit stereo at 44100 frames a second, read whole into one buffer.
constexpr uint64_t kMaxSoundFileBytes = 64 * kMebibyte;
// Compressed image files, read whole into memory; what they decode to is bounded separately by
// the decoder's budget, which counts the file twice.
constexpr uint64_t kMaxImageFileBytes = 16 * kMebibyte;
// Font files, read whole into memory and kept while the font lives: room for a font with a few
// thousand glyphs of a large script.
constexpr uint64_t kMaxFontFileBytes = 32 * kMebibyte;

}  // namespace

uint64_t MaxFileBytes(FileKind kind) {
  switch (kind) {
    case FileKind::Text: return kMaxTextFileBytes;
    case FileKind::Sound: return kMaxSoundFileBytes;
    case FileKind::Image: return kMaxImageFileBytes;
    case FileKind::Font: return kMaxFontFileBytes;
  }
  return 0;
}

// O_NONBLOCK makes the open of a FIFO return at once instead of waiting for a writer; it changes
// nothing for the regular files that pass the check.
FILE* OpenRegularFile(const char* name, FileKind kind, OpenFailure* failure) {
  OpenFailure unused;
  if (failure == nullptr) failure = &unused;
  *failure = OpenFailure::None;
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    bool missing = errno == ENOENT || errno == ENOTDIR;
    *failure = missing ? OpenFailure::NotFound : OpenFailure::Unreadable;
    return nullptr;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    *failure = OpenFailure::Unreadable;
  } else if (!S_ISREG(info.st_mode)) {
    *failure = OpenFailure::NotRegular;
  } else if (static_cast<uint64_t>(info.st_size) > MaxFileBytes(kind)) {
    *failure = OpenFailure::TooLarge;
  }
  if (*failure != OpenFailure::None) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    *failure = OpenFailure::Unreadable;
  }
  return file;
}

const char* OpenFailureText(OpenFailure failure) {
  switch (failure) {
    case OpenFailure::None: return "no failure";
    case OpenFailure::NotFound: return "not found";
    case OpenFailure::Unreadable: return "cannot be read";
    case OpenFailure::NotRegular: return "not a regular file";
    case OpenFailure::TooLarge: return "too large";
  }
  return "cannot be read";
}

bool TextFitsFileKind(String text, FileKind kind) {
  // A UTF-16 unit encodes to at most three bytes, after a mark of at most three: nearly every text
  // passes on its length alone, without being encoded.
  constexpr uint64_t kMostBytesPerUnit = 3;
  constexpr uint64_t kMostMarkBytes = 3;
  const uint64_t limit = MaxFileBytes(kind);
  if (static_cast<uint64_t>(text.Length()) * kMostBytesPerUnit + kMostMarkBytes <= limit) {
    return true;
  }
  return EncodeText(text).size() <= limit;
}
