// Image decoding: the stb_image decoder (its one compiled copy in the program), the checks made
// before the decoder reads a byte (image size, and guards against the decoder's own faults), and
// premultiplication.
#include "host/image_decoding.h"

#include <cstdint>
#include <cstdlib>

// The decoder keeps its own, much larger, side limit: ours is checked on the header first, with a
// reason of its own, and that needs the decoder to report the header's size as it is.
//
// Three formats are left out, for faults of this decoder version on corrupt files that no check
// from outside can screen (found by the fuzz target):
// - PSD: its loader removes a white matte by converting colours that may be far below 0 to bytes;
// - JPEG: corrupt entropy-coded data drives its bit buffer into shifts of 32 and more, and a
//   Huffman table of more than 256 codes overruns the decoder's arrays;
// - HDR: a run-length scanline cut short reads a run count of 0 at the end of the file and loops
//   for ever.
// What remains: PNG, BMP, GIF, TGA, PNM (P5, P6) and PIC; host/image_formats adds run-length BMP
// (8-bit) and plain-text PNM (P2, P3). One limit stays with them: the PNG and
// BMP palettes live on the decoder's stack, so a corrupt file (a palette index past the palette)
// gets pixels of whatever the stack held. The values are meaningless but every read stays inside
// the decoder's own arrays.
#define STBI_NO_PSD
#define STBI_NO_JPEG
#define STBI_NO_HDR
//
// Every block the decoder allocates starts zeroed: a file cut short can leave parts of an image
// unwritten (the memory reader copies nothing of a block it cannot read whole), and the pixels
// then show whatever the heap held (found by the fuzz target). Zeroed, they come out the same
// every time.
//
// Every block also counts against the memory budget of the image being decoded (see
// decoderBudget): a block that would pass it is refused, and the decoder fails. Sides alone do
// not bound the decoder's memory: a GIF screen, a 16-bit PNG or a zlib stream that inflates far
// past what its header announces made it hold gigabytes from files of a few kilobytes.
#include "host/image_formats.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The budget of the decode in progress: set before each decode from the image's header, and
// without a limit outside DecodeImageMemory (for a caller of the decoder's own functions).
// Single-threaded, like all loading.
struct DecoderBudget {
  size_t limit = SIZE_MAX;
  size_t used = 0;
  bool exceeded = false;  // a block was refused for the budget
};
DecoderBudget decoderBudget;

// Sets the budget for the header probes at the start of a decode and lifts it at the end.
struct DecoderBudgetScope {
  explicit DecoderBudgetScope(size_t probeLimit) {
    decoderBudget = DecoderBudget{probeLimit, 0, false};
  }
  ~DecoderBudgetScope() { decoderBudget.limit = SIZE_MAX; }
  DecoderBudgetScope(const DecoderBudgetScope&) = delete;
  DecoderBudgetScope& operator=(const DecoderBudgetScope&) = delete;
};

// Each block carries its size in front, so that the budget learns what a free gives back.
constexpr size_t kBlockHeader = alignof(std::max_align_t);

// A size whose header would wrap size_t is never asked of the system, budget or no budget.
bool blockSizeFits(size_t size) {
  return size <= SIZE_MAX - kBlockHeader;
}

void* budgetAllocate(size_t size) {
  if (!blockSizeFits(size) || size > decoderBudget.limit - decoderBudget.used) {
    decoderBudget.exceeded = true;
    return nullptr;
  }
  unsigned char* block = static_cast<unsigned char*>(std::calloc(1, size + kBlockHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  decoderBudget.used += size;
  return block + kBlockHeader;
}

size_t blockSize(void* data) {
  size_t size;
  std::memcpy(&size, static_cast<unsigned char*>(data) - kBlockHeader, sizeof size);
  return size;
}

// Blocks that outlive their decode (the samples handed to the caller) are freed after the next
// decode has reset the count; the count then simply stops at zero.
void budgetFree(void* data) {
  if (data == nullptr) return;
  size_t size = blockSize(data);
  decoderBudget.used -= size < decoderBudget.used ? size : decoderBudget.used;
  std::free(static_cast<unsigned char*>(data) - kBlockHeader);
}

void* budgetReallocate(void* data, size_t size) {
  if (data == nullptr) return budgetAllocate(size);
  size_t old = blockSize(data);
  if (!blockSizeFits(size) ||
      (size > old && size - old > decoderBudget.limit - decoderBudget.used)) {
    decoderBudget.exceeded = true;
    return nullptr;
  }
  unsigned char* block = static_cast<unsigned char*>(
      std::realloc(static_cast<unsigned char*>(data) - kBlockHeader, size + kBlockHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  decoderBudget.used = decoderBudget.used - (old < decoderBudget.used ? old : decoderBudget.used);
  decoderBudget.used += size;
  return block + kBlockHeader;
}

}  // namespace

#define STBI_MALLOC(size) budgetAllocate(size)
#define STBI_REALLOC(block, size) budgetReallocate(block, size)
#define STBI_FREE(block) budgetFree(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

static_assert(kMaxImageSide <= STBI_MAX_DIMENSIONS, "our limit is the one that refuses");
// The decoder computes buffer sizes in int: the largest accepted image must fit.
static_assert(static_cast<long long>(kMaxImageSide) * kMaxImageSide * 4 <= INT_MAX,
              "largest decoded image fits the decoder's size arithmetic");

namespace {

constexpr int kMaxChannels = 4;
// The largest decoded image: width x height x channels x bytes per sample, as the header gives
// them (the GIF decoder always works in 4 channels). 64 MiB is a 4096 x 4096 RGBA image.
constexpr uint64_t kMaxDecodedImageBytes = uint64_t{64} << 20;
// The decoder's memory for one image: its fixed structures, twice the file (its compressed data
// is gathered in a block that grows by doubling) and four times the decoded image (the inflated
// rows, 16-bit samples before their conversion, a GIF's background and history). With the limits
// on the image file and the decoded size this keeps a load under about 300 MiB of decoder memory.
constexpr uint64_t kDecoderBaseBytes = uint64_t{4} << 20;
constexpr uint64_t kDecoderFileFactor = 2;
constexpr uint64_t kDecoderImageFactor = 4;
constexpr size_t kFileReadChunk = 64 * 1024;  // image files are read whole, this much at a time

// -----------------------------------------------------------------------------------------------
// Reading ahead of the decoder

// Bytes in memory, read forward from a position that can be taken back. Next gives -1 at the end.
struct MemoryBytes {
  const unsigned char* bytes;
  size_t length;
  size_t position;
  int Next() { return position < length ? bytes[position++] : -1; }
  long Tell() const { return static_cast<long>(position); }
  void Seek(long to) { position = static_cast<size_t>(to); }
  long Size() const { return static_cast<long>(length); }
};

// -----------------------------------------------------------------------------------------------
// PNM headers. The decoder reads the width, height and maximum value of a P5 or P6 file into an
// int without checking for overflow, which is undefined (found by the fuzz target). A header whose
// numbers do not fit in an int is refused first; the numbers are found the way the decoder finds
// them.

constexpr int kPnmHeaderNumbers = 3;  // width, height, maximum value

bool isPnmSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space and '#' comments running to the end of their line; returns the next byte.
template <class Bytes>
int skipPnmSpace(Bytes& in, int c) {
  for (;;) {
    while (isPnmSpace(c)) c = in.Next();
    if (c != '#') return c;
    while (c >= 0 && c != '\n' && c != '\r') c = in.Next();
  }
}

template <class Bytes>
bool pnmHeaderFits(Bytes& in) {
  long start = in.Tell();
  bool fits = true;
  int p = in.Next();
  int t = in.Next();
  if (p == 'P' && (t == '5' || t == '6')) {
    int c = in.Next();
    for (int field = 0; field < kPnmHeaderNumbers && fits; ++field) {
      c = skipPnmSpace(in, c);
      long long value = 0;
      while (c >= '0' && c <= '9' && fits) {
        value = value * 10 + (c - '0');
        fits = value <= INT_MAX;
        c = in.Next();
      }
    }
  }
  in.Seek(start);
  if (!fits) stbi__err("too large", "PNM header number larger than an int");
  return fits;
}

// -----------------------------------------------------------------------------------------------
// PNG chunks, walked the way the decoder walks them: length, type, data, checksum. Three kinds of
// file are refused (all found by the fuzz target):
// - a chunk length of 2^31 or more, which PNG does not allow: the decoder skips such a chunk as a
//   negative length, and reading from a file it then goes on at another place than this walk;
// - a data chunk (IDAT) claiming more bytes than the file has left: the decoder grows its buffer
//   to the claimed length before it reads, so a few bytes could make it allocate gigabytes;
// - an empty first data chunk: the decoder copies zero bytes into its buffer before it has one, a
//   copy to a null pointer, which is undefined. Writers do not make such files.

constexpr unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t kPngDataChunk = 0x49444154;  // "IDAT"
constexpr uint32_t kPngEndChunk = 0x49454E44;   // "IEND"
constexpr int kPngChecksumBytes = 4;
constexpr uint32_t kPngMaxChunkLength = 0x7FFFFFFF;

template <class Bytes>
bool readBigEndian32(Bytes& in, uint32_t* value) {
  *value = 0;
  for (int i = 0; i < 4; ++i) {
    int c = in.Next();
    if (c < 0) return false;
    *value = *value << 8 | static_cast<uint32_t>(c);
  }
  return true;
}

template <class Bytes>
bool pngChunksFit(Bytes& in) {
  long start = in.Tell();
  long size = in.Size();
  bool isPng = true;
  for (unsigned char expected : kPngSignature) isPng = isPng && in.Next() == expected;
  const char* fault = nullptr;
  bool seenData = false;
  uint32_t length = 0, type = 0;
  while (isPng && fault == nullptr && readBigEndian32(in, &length) &&
         readBigEndian32(in, &type) && type != kPngEndChunk) {
    if (length > kPngMaxChunkLength) {
      fault = "bad chunk length";
      break;
    }
    long at = in.Tell();
    if (at < 0 || static_cast<long long>(length) > size - at) {
      if (type == kPngDataChunk) fault = "IDAT past end";
      break;  // the decoder stops here as well
    }
    if (type == kPngDataChunk) {
      if (length == 0 && !seenData) fault = "empty IDAT";
      seenData = true;
    }
    in.Seek(at + static_cast<long>(length) + kPngChecksumBytes);
  }
  in.Seek(start);
  if (fault != nullptr) stbi__err(fault, "PNG data chunk the decoder cannot take");
  return fault == nullptr;
}

// False, with the reason set, when the bytes would run into one of the decoder faults above.
template <class Bytes>
bool decoderCanRead(Bytes& in) {
  return pnmHeaderFits(in) && pngChunksFit(in);
}

// -----------------------------------------------------------------------------------------------
// Size checks and premultiplication
constexpr unsigned kOpaque = 255;

bool acceptableSize(int width, int height, int maxSide) {
  if (maxSide > kMaxImageSide) maxSide = kMaxImageSide;
  return width >= 1 && height >= 1 && width <= maxSide && height <= maxSide;
}

// Checks the header's answer; sets the failure reason when the size is refused.
bool headerAcceptable(int found, int width, int height, int maxSide) {
  if (found == 0) return false;  // the decoder has set its reason
  if (!acceptableSize(width, height, maxSide)) {
    stbi__err("too large", "Image larger than the accepted side");
    return false;
  }
  return true;
}

constexpr unsigned char kGifSignature[] = {'G', 'I', 'F', '8'};
constexpr int kGifWorkingChannels = 4;

bool isGif(const unsigned char* bytes, size_t length) {
  return length >= sizeof kGifSignature && std::memcmp(bytes, kGifSignature, 4) == 0;
}

// Refuses, from the header and before any pixel is decoded, an image whose decoded size passes
// kMaxDecodedImageBytes; otherwise sets the decoder's budget for it.
bool budgetFor(uint64_t width, uint64_t height, uint64_t channels, uint64_t bytesPerSample,
               size_t fileLength) {
  uint64_t decoded = width * height * channels * bytesPerSample;  // each factor below 2^14
  if (decoded > kMaxDecodedImageBytes) {
    stbi__err("too large", "Decoded image larger than the memory budget");
    return false;
  }
  // At most about 4.3 GiB, which a 32-bit size_t (the web build's) cannot hold: held at its largest
  // value there rather than wrapped to a small one.
  uint64_t limit =
      kDecoderBaseBytes + kDecoderFileFactor * fileLength + kDecoderImageFactor * decoded;
  decoderBudget.limit = limit < SIZE_MAX ? static_cast<size_t>(limit) : SIZE_MAX;
  decoderBudget.used = 0;
  decoderBudget.exceeded = false;
  return true;
}

// A decode that failed for the budget says so rather than report the decoder's own reason.
void noteBudgetFailure() {
  if (decoderBudget.exceeded) stbi__err("too large", "Decoder memory past the image's budget");
}

// Takes ownership of samples: checks what the decoder returned, premultiplies and fills image,
// or frees them.
bool finishDecoding(unsigned char* samples, int width, int height, int channels, int maxSide,
                    DecodedImage* image) {
  if (samples == nullptr) return false;
  if (!acceptableSize(width, height, maxSide) || channels < 1 || channels > kMaxChannels) {
    stbi_image_free(samples);
    stbi__err("bad format", "Decoded image of an unusable size or channel count");
    return false;
  }
  PremultiplyAlpha(samples, static_cast<size_t>(width) * static_cast<size_t>(height), channels);
  image->samples = samples;
  image->width = width;
  image->height = height;
  image->channels = channels;
  return true;
}

// The variants the main decoder lacks, under the same size checks and budget; their samples come
// from the same allocator, so FreeDecodedImage frees them alike.
bool decodeExtra(ExtraImageFormat format, const unsigned char* bytes, size_t length, int maxSide,
                 DecodedImage* image) {
  ExtraImageHeader header;
  const char* reason = nullptr;
  if (!ReadExtraImageHeader(format, bytes, length, &header, &reason)) {
    stbi__err(reason, "Malformed header");
    return false;
  }
  if (!headerAcceptable(1, header.width, header.height, maxSide)) return false;
  if (!budgetFor(static_cast<uint64_t>(header.width), static_cast<uint64_t>(header.height),
                 static_cast<uint64_t>(header.channels), 1, length)) {
    return false;
  }
  size_t bytesNeeded = static_cast<size_t>(header.width) * static_cast<size_t>(header.height) *
                       static_cast<size_t>(header.channels);
  unsigned char* samples = static_cast<unsigned char*>(budgetAllocate(bytesNeeded));
  if (samples == nullptr) {
    noteBudgetFailure();
    return false;
  }
  if (!DecodeExtraImagePixels(format, bytes, length, header, samples, &reason)) {
    budgetFree(samples);
    stbi__err(reason, "Malformed pixel data");
    return false;
  }
  return finishDecoding(samples, header.width, header.height, header.channels, maxSide, image);
}

}  // namespace

bool DecodeImageFile(FILE* file, DecodedImage* image, int maxSide) {
  *image = DecodedImage{};
  if (file == nullptr) {
    stbi__err("can't fopen", "Unable to open file");
    return false;
  }
  // The decoder reads a file through a small buffer and, when a format probe fails, takes back
  // only what that buffer still holds: a probe that read past it (a PIC header, for one) left the
  // next probe reading from the middle of the file, where the checks above never looked (a PNM
  // header number past an int, found by the fuzz target). The file is read into memory instead,
  // so that files and memory go through one decoding path.
  std::vector<unsigned char> bytes;
  long start = std::ftell(file);
  if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
    long end = std::ftell(file);
    if (std::fseek(file, start, SEEK_SET) != 0 || end < start) {
      stbi__err("can't fseek", "Unable to read the file again after its size");
      return false;
    }
    if (end - start > INT_MAX) {
      stbi__err("too large", "More bytes than the decoder reads");
      return false;
    }
    bytes.reserve(static_cast<size_t>(end - start));
  }
  size_t got = 0;
  do {
    size_t used = bytes.size();
    if (used > static_cast<size_t>(INT_MAX)) break;  // refused by the memory decoder
    bytes.resize(used + kFileReadChunk);
    got = std::fread(bytes.data() + used, 1, kFileReadChunk, file);
    bytes.resize(used + got);
  } while (got == kFileReadChunk);
  static const unsigned char kNoBytes = 0;
  return DecodeImageMemory(bytes.empty() ? &kNoBytes : bytes.data(), bytes.size(), image, maxSide);
}

bool DecodeImageMemory(const unsigned char* bytes, size_t length, DecodedImage* image,
                       int maxSide) {
  *image = DecodedImage{};
  if (length > static_cast<size_t>(INT_MAX)) {
    stbi__err("too large", "More bytes than the decoder reads");
    return false;
  }
  int size = static_cast<int>(length);
  // Some of the decoder's failures set no reason of their own; they then read as this one rather
  // than as whatever an earlier load left.
  stbi__err("not a supported image", "No decoder recognised the bytes");
  MemoryBytes memoryBytes{bytes, length, 0};
  if (!decoderCanRead(memoryBytes)) return false;
  // The header probes allocate small structures only (a GIF's state, for one).
  DecoderBudgetScope scope(static_cast<size_t>(kDecoderBaseBytes));
  ExtraImageFormat extra = DetectExtraImageFormat(bytes, length);
  if (extra != ExtraImageFormat::None) return decodeExtra(extra, bytes, length, maxSide, image);
  int width = 0, height = 0, channels = 0;
  int found = stbi_info_from_memory(bytes, size, &width, &height, &channels);
  if (!headerAcceptable(found, width, height, maxSide)) return false;
  int workingChannels = isGif(bytes, length) ? kGifWorkingChannels : channels;
  int bytesPerSample = stbi_is_16_bit_from_memory(bytes, size) ? 2 : 1;
  if (!budgetFor(static_cast<uint64_t>(width), static_cast<uint64_t>(height),
                 static_cast<uint64_t>(workingChannels), static_cast<uint64_t>(bytesPerSample),
                 length)) {
    return false;
  }
  unsigned char* samples = stbi_load_from_memory(bytes, size, &width, &height, &channels, 0);
  if (samples == nullptr) noteBudgetFailure();
  return finishDecoding(samples, width, height, channels, maxSide, image);
}

void FreeDecodedImage(DecodedImage* image) {
  stbi_image_free(image->samples);
  *image = DecodedImage{};
}

void PremultiplyAlpha(unsigned char* samples, size_t pixelCount, int channels) {
  if (channels != 2 && channels != 4) return;
  size_t alphaOffset = static_cast<size_t>(channels) - 1;
  for (size_t pixel = 0; pixel < pixelCount; ++pixel) {
    unsigned char* p = samples + pixel * static_cast<size_t>(channels);
    unsigned alpha = p[alphaOffset];
    for (size_t c = 0; c < alphaOffset; ++c) {
      p[c] = static_cast<unsigned char>(p[c] * alpha / kOpaque);
    }
  }
}

const char* ImageFailureReason() { return stbi_failure_reason(); }
