// Text codec: the one-byte and UTF-16 little-endian writers, the mark-detecting reader and the
// chunked file read.
#include "runtime/text_codec.h"

#include "runtime/memory.h"

#include <climits>
#include <cstdint>

namespace {

// Units up to this value are written as single bytes. 0xFE and 0xFF would fit a byte too, but a
// file that starts with them reads as a UTF-16 mark, so they force the two-byte form.
constexpr char16_t kLargestOneByteUnit = 0xFD;

// Byte order marks.
constexpr unsigned char kUtf16LeMark[] = {0xFF, 0xFE};
constexpr unsigned char kUtf16BeMark[] = {0xFE, 0xFF};
constexpr unsigned char kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr int kMarkDetectionMinimum = 3;  // shorter inputs are taken byte for byte

// LoadText reads in chunks of this size and stops after the first short read.
constexpr int kReadChunkSize = 4096;

// UTF-8 lead bytes. Below kUtf8ThreeByteLead a lead takes the two-byte formula; leads from
// kUtf8FourByteLead to kUtf8LastFourByteLead with three following bytes make a surrogate pair.
// Bytes past kUtf8LastFourByteLead start no sequence at all.
constexpr unsigned kUtf8ContinuationBase = 0x80;
constexpr unsigned kUtf8TwoByteLead = 0xC0;
constexpr unsigned kUtf8ThreeByteLead = 0xE0;
constexpr unsigned kUtf8FourByteLead = 0xF0;
constexpr unsigned kUtf8LastFourByteLead = 0xF4;
constexpr int kUtf8FourByteLength = 4;

// Stands for a byte that cannot begin any sequence: one bad byte costs one character, and the
// text after it is still decoded.
constexpr char16_t kReplacementCharacter = 0xFFFD;

// Code points from kSupplementaryBase on are written as a high and a low surrogate, ten bits each.
constexpr uint32_t kSupplementaryBase = 0x10000;
constexpr uint32_t kSupplementaryMask = 0xFFFFF;  // the 20 bits a surrogate pair carries
constexpr char16_t kHighSurrogateBase = 0xD800;
constexpr char16_t kLowSurrogateBase = 0xDC00;
constexpr uint32_t kSurrogatePayloadBits = 10;
constexpr uint32_t kSurrogatePayloadMask = 0x3FF;

bool startsWith(const unsigned char* bytes, const unsigned char* mark, int markLength) {
  for (int i = 0; i < markLength; ++i) {
    if (bytes[i] != mark[i]) return false;
  }
  return true;
}

// Signed arithmetic on purpose: a byte below 0x80 where a continuation byte belongs makes a term
// negative, and the result is taken modulo 65536 by the conversion to a 16-bit unit.
char16_t twoByteUnit(int c, int d) {
  return static_cast<char16_t>((c - static_cast<int>(kUtf8TwoByteLead)) * 64 +
                               (d - static_cast<int>(kUtf8ContinuationBase)));
}

char16_t threeByteUnit(int c, int d, int e) {
  return static_cast<char16_t>((c - 0xE0) * 4096 + (d - 0x80) * 64 + (e - 0x80));
}

// A four-byte sequence becomes a surrogate pair. The code point comes from the same kind of
// formula as the shorter forms; for ill-formed input (an overlong form, a value past U+10FFFF, a
// byte without the continuation pattern) its offset from U+10000 is taken modulo 2^20, so the
// result is always a pair.
void appendFourByteUnits(int c, int d, int e, int f, std::vector<char16_t>& units) {
  int32_t codePoint = (c - 0xF0) * 262144 + (d - 0x80) * 4096 + (e - 0x80) * 64 + (f - 0x80);
  uint32_t offset = (static_cast<uint32_t>(codePoint) - kSupplementaryBase) & kSupplementaryMask;
  units.push_back(static_cast<char16_t>(kHighSurrogateBase + (offset >> kSurrogatePayloadBits)));
  units.push_back(static_cast<char16_t>(kLowSurrogateBase + (offset & kSurrogatePayloadMask)));
}

// UTF-8 without checking the continuation pattern. For each lead byte c:
//   - c below 0x80, or a lead below 0xF0 that is the last byte: the unit c;
//   - c from 0xF5 on, or c from 0xF0 to 0xF4 without three bytes after it: U+FFFD for c alone,
//     and decoding goes on with the byte after c;
//   - c below 0xE0, or c below 0xF0 with only one byte d after it:
//     ((c - 0xC0) * 64 + (d - 0x80)) mod 65536;
//   - c from 0xF0 to 0xF4 with three bytes d, e, f after it: the surrogate pair of the code point;
//   - else: ((c - 0xE0) * 4096 + (d - 0x80) * 64 + (e - 0x80)) mod 65536.
// Well-formed sequences give the standard code points.
String decodeUtf8(const unsigned char* bytes, int n) {
  std::vector<char16_t> units;
  units.reserve(static_cast<size_t>(n));
  int i = 0;
  while (i < n) {
    unsigned c = bytes[i];
    if (c >= kUtf8FourByteLead) {
      if (c > kUtf8LastFourByteLead || n - i < kUtf8FourByteLength) {
        units.push_back(kReplacementCharacter);
        i += 1;
        continue;
      }
      appendFourByteUnits(static_cast<int>(c), bytes[i + 1], bytes[i + 2], bytes[i + 3], units);
      i += kUtf8FourByteLength;
      continue;
    }
    if (c < kUtf8ContinuationBase || i + 1 == n) {
      units.push_back(static_cast<char16_t>(c));
      i += 1;
      continue;
    }
    unsigned d = bytes[i + 1];
    if (c < kUtf8ThreeByteLead || i + 2 == n) {
      units.push_back(twoByteUnit(static_cast<int>(c), static_cast<int>(d)));
      i += 2;
      continue;
    }
    unsigned e = bytes[i + 2];
    units.push_back(threeByteUnit(static_cast<int>(c), static_cast<int>(d), static_cast<int>(e)));
    i += 3;
  }
  return String::FromUnits(units.data(), static_cast<int>(units.size()));
}

// UTF-16 pairs from the byte after the mark; a lone last byte is dropped.
String decodeUtf16(const unsigned char* bytes, int n, bool bigEndian) {
  int unitCount = (n - 2) / 2;
  String text = String::WithLength(unitCount);
  if (unitCount == 0) return text;
  char16_t* units = text.UnitsToFill();
  for (int k = 0; k < unitCount; ++k) {
    unsigned first = bytes[2 + 2 * k];
    unsigned second = bytes[3 + 2 * k];
    units[k] = static_cast<char16_t>(bigEndian ? first * 256 + second : first + second * 256);
  }
  return text;
}

bool fitsOneByteForm(const char16_t* units, int n) {
  char16_t largest = 0;
  for (int i = 0; i < n; ++i) largest = units[i] > largest ? units[i] : largest;
  if (largest > kLargestOneByteUnit) return false;
  if (n < kMarkDetectionMinimum) return true;
  for (int i = 0; i < kMarkDetectionMinimum; ++i) {
    if (units[i] != kUtf8Mark[i]) return true;
  }
  return false;
}

}  // namespace

std::vector<unsigned char> EncodeText(String text) {
  int n = text.Length();
  const char16_t* units = text.Units();
  // Both forms append into the room reserved rather than store into a vector made at its size:
  // at -O3, GCC 12 took such a vector for possibly empty and warned (-Wstringop-overflow) at the
  // stores, in the build of every application that compiles the engine.
  if (fitsOneByteForm(units, n)) {
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<unsigned char>(units[i]));
    return bytes;
  }
  // The mark and two bytes a unit, measured so that no length wraps a 32-bit size_t.
  std::vector<unsigned char> bytes;
  bytes.reserve(BlockBytesOrDie(2, 2, n, SIZE_MAX));
  bytes.push_back(kUtf16LeMark[0]);
  bytes.push_back(kUtf16LeMark[1]);
  for (int i = 0; i < n; ++i) {
    bytes.push_back(static_cast<unsigned char>(units[i] & 0xFF));
    bytes.push_back(static_cast<unsigned char>(units[i] >> 8));
  }
  return bytes;
}

String DecodeText(const unsigned char* bytes, int n) {
  if (n < kMarkDetectionMinimum) return String::FromBytes(bytes, n < 0 ? 0 : n);
  if (startsWith(bytes, kUtf16BeMark, 2)) return decodeUtf16(bytes, n, true);
  if (startsWith(bytes, kUtf16LeMark, 2)) return decodeUtf16(bytes, n, false);
  if (startsWith(bytes, kUtf8Mark, 3)) return decodeUtf8(bytes + 3, n - 3);
  return String::FromBytes(bytes, n);
}

bool SaveText(String text, FILE* file) {
  std::vector<unsigned char> bytes = EncodeText(text);
  // fwrite wants a real pointer even for zero bytes.
  static const unsigned char kNothing = 0;
  const unsigned char* data = bytes.empty() ? &kNothing : bytes.data();
  size_t written = std::fwrite(data, 1, bytes.size(), file);
  return written == bytes.size();
}

String LoadText(FILE* file, int maxBytes) {
  // Texts are counted in int; a file too large for that is read as far as the count reaches.
  size_t limit = static_cast<size_t>(maxBytes < 0 ? 0 : maxBytes);
  if (limit > static_cast<size_t>(INT_MAX - kReadChunkSize)) {
    limit = static_cast<size_t>(INT_MAX - kReadChunkSize);
  }
  std::vector<unsigned char> bytes;
  for (;;) {
    size_t oldSize = bytes.size();
    size_t wanted = limit - oldSize < static_cast<size_t>(kReadChunkSize)
                        ? limit - oldSize
                        : static_cast<size_t>(kReadChunkSize);
    if (wanted == 0) break;
    bytes.resize(oldSize + wanted);
    size_t got = std::fread(bytes.data() + oldSize, 1, wanted, file);
    bytes.resize(oldSize + got);
    if (got < static_cast<size_t>(kReadChunkSize)) break;
  }
  return DecodeText(bytes.data(), static_cast<int>(bytes.size()));
}
