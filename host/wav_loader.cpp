// WAV parsing: the RIFF chunk walk over an open file, with every declared size checked against the
// bytes left in the file before it is skipped or allocated.
#include "host/wav_loader.h"

#include <climits>
#include <cstring>

namespace {

constexpr uint32_t kPcmFormatTag = 1;
// The format fields every "fmt " chunk starts with: tag, channels, rate, byte rate, block align,
// bits. They are read whole whatever the chunk's declared size says.
constexpr uint64_t kFormatFieldBytes = 16;
// The player takes a sound's byte count as an int. A data chunk with more whole frames fails the
// parse before its bytes are allocated.
constexpr uint64_t kLargestSampleBytes = INT_MAX;

// Reads little-endian fields from a file whose remaining length is known, so that no declared
// size is acted on before it has been compared with the bytes that are really there.
struct ChunkReader {
  std::FILE* file;
  uint64_t remaining;  // bytes between the read position and the end of the file

  bool ReadBytes(unsigned char* dst, uint64_t n) {
    if (n > remaining) return false;
    size_t got = std::fread(dst, 1, static_cast<size_t>(n), file);
    remaining -= got;
    return got == n;
  }

  bool ReadU16(uint32_t* value) {
    unsigned char b[2];
    if (!ReadBytes(b, sizeof b)) return false;
    *value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8;
    return true;
  }

  bool ReadU32(uint32_t* value) {
    unsigned char b[4];
    if (!ReadBytes(b, sizeof b)) return false;
    *value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
             static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return true;
  }

  // A tag that cannot be read whole matches nothing; the caller sees a failed read.
  bool ReadTag(char tag[4]) { return ReadBytes(reinterpret_cast<unsigned char*>(tag), 4); }

  bool Skip(uint64_t n) {
    if (n > remaining) return false;
    if (n == 0) return true;
    // A long of 32 bits (the web build's) cannot take every chunk size as one offset.
    if (n > static_cast<uint64_t>(LONG_MAX))
      return false;
    if (std::fseek(file, static_cast<long>(n), SEEK_CUR) != 0) return false;
    remaining -= n;
    return true;
  }
};

bool tagIs(const char tag[4], const char* expected) { return std::memcmp(tag, expected, 4) == 0; }

// Chunk contents of odd size are followed by one pad byte that keeps the next tag on an even offset.
uint64_t paddedSize(uint32_t size) { return static_cast<uint64_t>(size) + (size & 1u); }

// Measures the bytes from the current position to the end, leaving the position where it was.
bool measureRemaining(std::FILE* file, uint64_t* remaining) {
  *remaining = 0;
  long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return false;
  long end = std::ftell(file);
  if (end < start || std::fseek(file, start, SEEK_SET) != 0) return false;
  *remaining = static_cast<uint64_t>(end - start);
  return true;
}

// Bits are tested before channels; any combination other than 8/16 bits and 1/2 channels fails.
bool chooseFormat(uint32_t bits, uint32_t channels, WavFormat* format) {
  if (bits == 8) {
    if (channels == 1) *format = WavFormat::Mono8;
    else if (channels == 2) *format = WavFormat::Stereo8;
    else return false;
  } else if (bits == 16) {
    if (channels == 1) *format = WavFormat::Mono16;
    else if (channels == 2) *format = WavFormat::Stereo16;
    else return false;
  } else {
    return false;
  }
  return true;
}

// Skips the chunks before "fmt " and leaves the reader just after the format chunk's size field.
// A "data" chunk met first fails: the format must be known before the samples.
bool findFormatChunk(ChunkReader* reader, uint32_t* formatSize) {
  char tag[4];
  for (;;) {
    uint32_t size;
    if (!reader->ReadTag(tag) || !reader->ReadU32(&size)) return false;
    if (tagIs(tag, "fmt ")) {
      *formatSize = size;
      return true;
    }
    if (tagIs(tag, "data") || !reader->Skip(paddedSize(size))) return false;
  }
}

bool readFormatChunk(ChunkReader* reader, WavSound* out) {
  uint32_t formatSize;
  if (!findFormatChunk(reader, &formatSize)) return false;
  uint32_t formatTag, channels, sampleRate, byteRate, blockAlign, bits;
  if (!reader->ReadU16(&formatTag) || !reader->ReadU16(&channels) ||
      !reader->ReadU32(&sampleRate) || !reader->ReadU32(&byteRate) ||
      !reader->ReadU16(&blockAlign) || !reader->ReadU16(&bits)) {
    return false;
  }
  if (formatTag != kPcmFormatTag || !chooseFormat(bits, channels, &out->format)) return false;
  out->sampleRate = sampleRate;
  // The 16 field bytes were read whatever the declared size; only a longer chunk (with its pad)
  // leaves bytes to skip.
  uint64_t chunkEnd = paddedSize(formatSize);
  return chunkEnd <= kFormatFieldBytes || reader->Skip(chunkEnd - kFormatFieldBytes);
}

uint64_t bytesPerFrame(WavFormat format) {
  switch (format) {
    case WavFormat::Mono8: return 1;
    case WavFormat::Stereo8: return 2;
    case WavFormat::Mono16: return 2;
    case WavFormat::Stereo16: return 4;
  }
  return 1;
}

// Skips every chunk up to the first "data" chunk and reads its samples. The data chunk alone may
// declare more bytes than the file holds: tools writing to a pipe or a stream put a placeholder
// there (0x7FFFF000, 0xFFFFFFFF), and a file cut short loses only its end. Its bytes are read as
// far as the file goes, in whole frames: a partial frame at the end is dropped, since OpenAL
// refuses a buffer that does not hold whole frames.
bool readDataChunk(ChunkReader* reader, WavSound* out) {
  char tag[4];
  for (;;) {
    uint32_t size;
    if (!reader->ReadTag(tag) || !reader->ReadU32(&size)) return false;
    if (!tagIs(tag, "data")) {
      if (!reader->Skip(paddedSize(size))) return false;
      continue;
    }
    uint64_t present = size < reader->remaining ? size : reader->remaining;
    uint64_t frameBytes = bytesPerFrame(out->format);
    uint64_t wholeFrames = present - present % frameBytes;
    if (wholeFrames > kLargestSampleBytes)
      return false;
    out->samples.resize(static_cast<size_t>(wholeFrames));
    return reader->ReadBytes(out->samples.data(), wholeFrames);
  }
}

bool parseWav(ChunkReader* reader, WavSound* out) {
  char tag[4];
  uint32_t riffSize;
  if (!reader->ReadTag(tag) || !tagIs(tag, "RIFF")) return false;
  if (!reader->ReadU32(&riffSize)) return false;
  if (!reader->ReadTag(tag) || !tagIs(tag, "WAVE")) return false;
  return readFormatChunk(reader, out) && readDataChunk(reader, out);
}

}  // namespace

bool ParseWav(std::FILE* file, WavSound* out) {
  *out = WavSound();
  ChunkReader reader{file, 0};
  if (!measureRemaining(file, &reader.remaining) || !parseWav(&reader, out)) {
    *out = WavSound();
    return false;
  }
  return true;
}
