// The extra image decoders: 8-bit run-length BMP and plain-text PNM, each reading only inside the
// bytes it is given and writing only inside the samples the header sized.
#include "host/image_formats.h"

#include <climits>
#include <cstdint>

namespace {

// -----------------------------------------------------------------------------------------------
// 8-bit run-length BMP. The file header (14 bytes) is followed by an information header of at
// least 40 bytes, the palette (4 bytes a colour: blue, green, red, unused) and, at the offset the
// file header gives, pairs of bytes: a count and a palette index for a run, or 0 and an escape.

constexpr size_t kBmpPixelOffsetAt = 10;
constexpr size_t kBmpInfoSizeAt = 14;
constexpr size_t kBmpWidthAt = 18;
constexpr size_t kBmpHeightAt = 22;
constexpr size_t kBmpBitsAt = 28;
constexpr size_t kBmpCompressionAt = 30;
constexpr size_t kBmpColoursUsedAt = 46;
constexpr size_t kBmpFileHeaderBytes = 14;
constexpr uint32_t kBmpSmallestInfoHeader = 40;
constexpr size_t kBmpHeadersEnd = kBmpFileHeaderBytes + kBmpSmallestInfoHeader;
constexpr uint32_t kBmpRle8 = 1;
constexpr uint32_t kBmpRle8Bits = 8;
constexpr uint32_t kBmpFullPalette = 256;
constexpr size_t kBmpPaletteEntryBytes = 4;
constexpr int kBmpChannels = 3;

// Escapes: the byte after a zero count.
constexpr unsigned kRleEndOfLine = 0;
constexpr unsigned kRleEndOfBitmap = 1;
constexpr unsigned kRleDelta = 2;  // two bytes follow: columns right, rows up

uint32_t littleEndian32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint32_t littleEndian16(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

bool isRle8Bmp(const unsigned char* bytes, size_t length) {
  return length >= kBmpHeadersEnd && bytes[0] == 'B' && bytes[1] == 'M' &&
         littleEndian16(bytes + kBmpBitsAt) == kBmpRle8Bits &&
         littleEndian32(bytes + kBmpCompressionAt) == kBmpRle8;
}

struct BmpLayout {
  size_t palette;      // offset of the first palette entry
  uint32_t colours;    // palette entries
  size_t pixels;       // offset of the run-length data
};

bool bmpLayout(const unsigned char* bytes, size_t length, BmpLayout* layout, const char** reason) {
  uint32_t infoSize = littleEndian32(bytes + kBmpInfoSizeAt);
  uint32_t colours = littleEndian32(bytes + kBmpColoursUsedAt);
  if (colours == 0) colours = kBmpFullPalette;
  layout->palette = kBmpFileHeaderBytes + static_cast<size_t>(infoSize);
  layout->colours = colours;
  layout->pixels = littleEndian32(bytes + kBmpPixelOffsetAt);
  if (infoSize < kBmpSmallestInfoHeader || colours > kBmpFullPalette ||
      layout->palette > length ||
      static_cast<uint64_t>(colours) * kBmpPaletteEntryBytes > length - layout->palette ||
      layout->pixels >= length) {
    *reason = "bad BMP header";
    return false;
  }
  return true;
}

bool readBmpHeader(const unsigned char* bytes, size_t length, ExtraImageHeader* header,
                   const char** reason) {
  BmpLayout layout;
  if (!bmpLayout(bytes, length, &layout, reason)) return false;
  int32_t width = static_cast<int32_t>(littleEndian32(bytes + kBmpWidthAt));
  int32_t height = static_cast<int32_t>(littleEndian32(bytes + kBmpHeightAt));
  // Run-length bitmaps are stored bottom-up only; a negative height would mean top-down.
  if (width < 1 || height < 1) {
    *reason = "bad BMP size";
    return false;
  }
  header->width = width;
  header->height = height;
  header->channels = kBmpChannels;
  return true;
}

// The runs paint palette colours from the bottom row up. Pixels past the end of a row are
// dropped, as are rows past the top; an index past the palette paints black; data ending without
// its end-of-bitmap escape leaves the rest black.
bool decodeBmpPixels(const unsigned char* bytes, size_t length, const ExtraImageHeader& header,
                     unsigned char* samples, const char** reason) {
  BmpLayout layout;
  if (!bmpLayout(bytes, length, &layout, reason)) return false;
  const size_t width = static_cast<size_t>(header.width);
  const size_t height = static_cast<size_t>(header.height);
  size_t x = 0, y = 0;  // y counts rows from the bottom
  auto paint = [&](unsigned index) {
    if (x < width && y < height && index < layout.colours) {
      const unsigned char* colour = bytes + layout.palette + index * kBmpPaletteEntryBytes;
      unsigned char* pixel = samples + ((height - 1 - y) * width + x) * kBmpChannels;
      pixel[0] = colour[2];
      pixel[1] = colour[1];
      pixel[2] = colour[0];
    }
    x += 1;
  };
  size_t at = layout.pixels;
  while (length - at >= 2 && y < height) {
    unsigned count = bytes[at];
    unsigned value = bytes[at + 1];
    at += 2;
    if (count > 0) {
      for (unsigned k = 0; k < count; ++k) paint(value);
    } else if (value == kRleEndOfLine) {
      x = 0;
      y += 1;
    } else if (value == kRleEndOfBitmap) {
      break;
    } else if (value == kRleDelta) {
      if (length - at < 2) break;
      x += bytes[at];
      y += bytes[at + 1];
      at += 2;
    } else {
      // Absolute mode: value indices, padded to an even number of bytes.
      size_t run = value + (value & 1u);
      if (length - at < run) {
        *reason = "BMP run past the end";
        return false;
      }
      for (unsigned k = 0; k < value; ++k) paint(bytes[at + k]);
      at += run;
    }
  }
  return true;
}

// -----------------------------------------------------------------------------------------------
// Plain-text PNM: "P2" (grey) or "P3" (RGB), then width, height and the maximum value, then one
// decimal number per sample, all separated by white space; '#' starts a comment to the end of its
// line. Samples are scaled from 0..maximum to 0..255, rounded to nearest.

constexpr int kPnmLargestMaximum = 65535;
constexpr unsigned kFullByte = 255;

struct TextReader {
  const unsigned char* bytes;
  size_t length;
  size_t at;

  void SkipSpace() {
    while (at < length) {
      unsigned char c = bytes[at];
      if (c == '#') {
        while (at < length && bytes[at] != '\n' && bytes[at] != '\r') ++at;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
        ++at;
      } else {
        return;
      }
    }
  }

  // A decimal number up to INT_MAX; false at the end, at anything else, or past INT_MAX.
  bool Number(int* value) {
    SkipSpace();
    long long n = 0;
    size_t start = at;
    while (at < length && bytes[at] >= '0' && bytes[at] <= '9') {
      n = n * 10 + (bytes[at] - '0');
      if (n > INT_MAX) return false;
      ++at;
    }
    *value = static_cast<int>(n);
    return at > start;
  }
};

bool isPlainPnm(const unsigned char* bytes, size_t length) {
  return length >= 3 && bytes[0] == 'P' && (bytes[1] == '2' || bytes[1] == '3') &&
         (bytes[2] == ' ' || bytes[2] == '\t' || bytes[2] == '\n' || bytes[2] == '\r' ||
          bytes[2] == '#');
}

bool readPnmHeader(const unsigned char* bytes, size_t length, ExtraImageHeader* header,
                   int* maximum, TextReader* reader, const char** reason) {
  *reader = TextReader{bytes, length, 2};
  int width = 0, height = 0;
  if (!reader->Number(&width) || !reader->Number(&height) || !reader->Number(maximum)) {
    *reason = "bad PNM header";
    return false;
  }
  if (width < 1 || height < 1 || *maximum < 1 || *maximum > kPnmLargestMaximum) {
    *reason = "bad PNM header";
    return false;
  }
  header->width = width;
  header->height = height;
  header->channels = bytes[1] == '2' ? 1 : 3;
  return true;
}

bool decodePnmPixels(const unsigned char* bytes, size_t length, const ExtraImageHeader& header,
                     unsigned char* samples, const char** reason) {
  ExtraImageHeader checked;
  TextReader reader{bytes, length, 0};
  int maximum = 0;
  if (!readPnmHeader(bytes, length, &checked, &maximum, &reader, reason)) return false;
  size_t count = static_cast<size_t>(header.width) * static_cast<size_t>(header.height) *
                 static_cast<size_t>(header.channels);
  for (size_t i = 0; i < count; ++i) {
    int value = 0;
    if (!reader.Number(&value) || value > maximum) {
      *reason = value > maximum ? "PNM sample above its maximum" : "PNM cut short";
      return false;
    }
    samples[i] = static_cast<unsigned char>(
        (static_cast<unsigned>(value) * kFullByte + static_cast<unsigned>(maximum) / 2) /
        static_cast<unsigned>(maximum));
  }
  return true;
}

}  // namespace

ExtraImageFormat DetectExtraImageFormat(const unsigned char* bytes, size_t length) {
  if (isRle8Bmp(bytes, length)) return ExtraImageFormat::Rle8Bmp;
  if (isPlainPnm(bytes, length)) return ExtraImageFormat::PlainPnm;
  return ExtraImageFormat::None;
}

bool ReadExtraImageHeader(ExtraImageFormat format, const unsigned char* bytes, size_t length,
                          ExtraImageHeader* header, const char** reason) {
  *header = ExtraImageHeader{};
  switch (format) {
    case ExtraImageFormat::Rle8Bmp: return readBmpHeader(bytes, length, header, reason);
    case ExtraImageFormat::PlainPnm: {
      int maximum = 0;
      TextReader reader{bytes, length, 0};
      return readPnmHeader(bytes, length, header, &maximum, &reader, reason);
    }
    case ExtraImageFormat::None: break;
  }
  *reason = "unknown image type";
  return false;
}

bool DecodeExtraImagePixels(ExtraImageFormat format, const unsigned char* bytes, size_t length,
                            const ExtraImageHeader& header, unsigned char* samples,
                            const char** reason) {
  switch (format) {
    case ExtraImageFormat::Rle8Bmp: return decodeBmpPixels(bytes, length, header, samples, reason);
    case ExtraImageFormat::PlainPnm: return decodePnmPixels(bytes, length, header, samples, reason);
    case ExtraImageFormat::None: break;
  }
  *reason = "unknown image type";
  return false;
}
