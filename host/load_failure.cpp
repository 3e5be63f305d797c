// Load failure lines on standard error, built in this one place for every loader, and the escape
// that keeps a file's name on its one line.
#include "host/load_failure.h"

#include "host/data_folder.h"

#include <cstdio>

namespace {

constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
// UTF-8: continuation bytes are 10xxxxxx.
constexpr unsigned char kContinuationLow = 0x80;
constexpr unsigned char kContinuationHigh = 0xBF;
// The C1 control characters U+0080..U+009F are C2 80..C2 9F: some terminals obey them.
constexpr unsigned char kC1Lead = 0xC2;
constexpr unsigned char kLastC1Continuation = 0x9F;

// The length of the well-formed UTF-8 sequence of two or more bytes at bytes[at], or 0 when the
// bytes there are not one (a stray continuation, an overlong form, a surrogate, a code point past
// U+10FFFF, or a sequence cut short). The ranges of the second byte are those of RFC 3629.
size_t sequenceLength(const std::string& bytes, size_t at) {
  const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byteAt(at);
  size_t length = 0;
  unsigned char low = kContinuationLow, high = kContinuationHigh;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0)
      low = 0xA0;  // overlong below U+0800
    if (lead == 0xED)
      high = 0x9F;  // surrogates U+D800..U+DFFF
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;  // overlong below U+10000
    if (lead == 0xF4)
      high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (bytes.size() - at < length)
    return 0;
  if (byteAt(at + 1) < low || byteAt(at + 1) > high)
    return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byteAt(at + i) < kContinuationLow || byteAt(at + i) > kContinuationHigh)
      return 0;
  }
  return length;
}

void appendHex(unsigned char byte, std::string* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  *out += "\\x";
  *out += kDigits[byte >> 4];
  *out += kDigits[byte & 0x0F];
}

}  // namespace

std::string EscapeForLine(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t at = 0;
  while (at < bytes.size()) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < kFirstPrintable || byte == kDelete) {
          appendHex(byte, &out);
        } else if (byte < kContinuationLow) {
          out += static_cast<char>(byte);
        } else if (size_t length = sequenceLength(bytes, at)) {
          const bool c1 =
              byte == kC1Lead && static_cast<unsigned char>(bytes[at + 1]) <= kLastC1Continuation;
          for (size_t i = 0; i < length; ++i) {
            if (c1) {
              appendHex(static_cast<unsigned char>(bytes[at + i]), &out);
            } else {
              out += bytes[at + i];
            }
          }
          at += length;
          continue;
        } else {
          appendHex(byte, &out);
        }
    }
    at += 1;
  }
  return out;
}

void ReportLoadFailure(const char* what, String path, const char* reason) {
  const std::string name = EscapeForLine(DataFolder() + path.ToUtf8());
  std::fprintf(stderr, "Cannot load %s \"%s\": %s\n", what, name.c_str(), reason);
}
