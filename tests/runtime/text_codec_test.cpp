// Text codec: every decoding branch, both encodings, round trips, and the file routines.
#include "runtime/text_codec.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using Units = std::vector<char16_t>;

Units unitsOf(const String& s) { return Units(s.Units(), s.Units() + s.Length()); }

String textOf(const Units& units) { return String::FromUnits(units.data(), static_cast<int>(units.size())); }

// data() of an empty vector may be null, so DecodeText must not touch the pointer when the count
// is 0.
String decode(const Bytes& bytes) { return DecodeText(bytes.data(), static_cast<int>(bytes.size())); }

struct DecodeCase {
  const char* name;
  Bytes bytes;
  Units expected;
};

// Takes the count because the table arrives as a bare pointer. Failures do not stop the loop, so
// one run reports each row that is wrong.
void checkDecoding(const DecodeCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const DecodeCase& c = cases[i];
    EXPECT_EQ(unitsOf(decode(c.bytes)), c.expected) << c.name;
  }
}

TEST(TextCodec, DecodesShortInputsByteForByte) {
  // Marks count only from three bytes up. Below that each byte becomes one unit, even when the two
  // bytes are a whole UTF-16 mark.
  static const DecodeCase kCases[] = {
      {"no bytes", {}, {}},
      {"one byte above 0x7F", {0xE9}, {0x00E9}},
      {"a little-endian mark alone is two units", {0xFF, 0xFE}, {0x00FF, 0x00FE}},
      {"a big-endian mark alone is two units", {0xFE, 0xFF}, {0x00FE, 0x00FF}},
      {"half a UTF-8 mark", {0xEF, 0xBB}, {0x00EF, 0x00BB}},
  };
  checkDecoding(kCases, std::size(kCases));
}

// A negative count is no bytes, never a read before or past the buffer.
TEST(TextCodec, DecodesANegativeCountAsNoBytes) {
  // The buffer opens with a whole UTF-8 mark, so a decoder that looked at the bytes before the
  // count would find one.
  static const unsigned char kBytes[] = {0xEF, 0xBB, 0xBF, 0x41};
  static const int kCounts[] = {-1, -3, INT_MIN};
  for (int n : kCounts)
    EXPECT_EQ(DecodeText(kBytes, n).Length(), 0) << n;
}

TEST(TextCodec, DecodesUtf16BehindItsMarks) {
  // Each unit takes two bytes after the mark: 20 AC in big-endian order and AC 20 in little-endian
  // order both give 0x20AC. Five bytes leave three after the mark, which is one unit and a dropped
  // byte.
  static const DecodeCase kCases[] = {
      // big-endian
      {"big-endian units", {0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC}, {0x0041, 0x20AC}},
      {"big-endian lone byte after the mark is dropped", {0xFE, 0xFF, 0x00}, {}},
      {"big-endian lone last byte is dropped", {0xFE, 0xFF, 0x00, 0x41, 0x20}, {0x0041}},
      // little-endian
      {"little-endian units", {0xFF, 0xFE, 0x41, 0x00, 0xAC, 0x20}, {0x0041, 0x20AC}},
      {"little-endian lone byte after the mark reads as the empty text", {0xFF, 0xFE, 0x41}, {}},
      {"little-endian lone last byte is dropped", {0xFF, 0xFE, 0x41, 0x00, 0xAC}, {0x0041}},
      {"units are not paired or checked", {0xFF, 0xFE, 0x00, 0xD8, 0xFF, 0xFF}, {0xD800, 0xFFFF}},
  };
  checkDecoding(kCases, std::size(kCases));
}

TEST(TextCodec, DecodesWellFormedUtf8BehindItsMark) {
  // A code point above 0xFFFF is split after taking off 0x10000: F0 9F 98 80 is 0x1F600, the rest
  // is 0xF600, and its upper and lower ten bits give 0xD800 + 0x3D and 0xDC00 + 0x200. Only the
  // first mark is removed; a second one decodes as 0xFEFF.
  static const DecodeCase kCases[] = {
      {"the mark alone", {0xEF, 0xBB, 0xBF}, {}},
      {"one and two bytes", {0xEF, 0xBB, 0xBF, 0x41, 0xC3, 0xA9}, {0x0041, 0x00E9}},
      {"three bytes", {0xEF, 0xBB, 0xBF, 0xE2, 0x82, 0xAC, 0x21}, {0x20AC, 0x0021}},
      {"four bytes become a surrogate pair and decoding goes on",
       {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80, 0x41}, {0xD83D, 0xDE00, 0x0041}},
      {"the first supplementary code point", {0xEF, 0xBB, 0xBF, 0xF0, 0x90, 0x80, 0x80}, {0xD800, 0xDC00}},
      {"the last code point", {0xEF, 0xBB, 0xBF, 0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}},
      {"a second mark is an ordinary character", {0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}, {0xFEFF}},
  };
  checkDecoding(kCases, std::size(kCases));
}

TEST(TextCodec, DecodesIllFormedUtf8ByTheFormulas) {
  // The decoder subtracts the lead and continuation bases without checking the bytes. C3 41 gives
  // (0xC3 - 0xC0) * 64 + (0x41 - 0x80) = 0x81, and 80 41 gives -0x103F, which wraps to 0xEFC1. In
  // the four-byte form F4 90 80 80 is 0x110000; less 0x10000 that is 0x100000, which is 0 modulo
  // 2^20, hence the pair D800 DC00.
  static const DecodeCase kCases[] = {
      // a lead byte at the very end is taken as it is
      {"two-byte lead as the last byte", {0xEF, 0xBB, 0xBF, 0x41, 0xC3}, {0x0041, 0x00C3}},
      // one byte after a three-byte lead: the two-byte formula
      {"three-byte lead with one byte after it", {0xEF, 0xBB, 0xBF, 0xE2, 0x82}, {0x0882}},
      // continuation patterns are not checked: results wrap modulo 65536
      {"two-byte lead before an ASCII byte", {0xEF, 0xBB, 0xBF, 0xC3, 0x41}, {0x0081}},
      {"stray continuation byte", {0xEF, 0xBB, 0xBF, 0x80, 0x41}, {0xEFC1}},
      {"three-byte lead before ASCII bytes", {0xEF, 0xBB, 0xBF, 0xE0, 0x41, 0x41}, {0xF001}},
      {"overlong three-byte form", {0xEF, 0xBB, 0xBF, 0xE0, 0x81, 0x81}, {0x0041}},
      // four-byte forms always give a pair: the offset from U+10000 is taken modulo 2^20
      {"overlong four-byte form", {0xEF, 0xBB, 0xBF, 0xF0, 0x80, 0x80, 0x80}, {0xDBC0, 0xDC00}},
      {"past U+10FFFF", {0xEF, 0xBB, 0xBF, 0xF4, 0x90, 0x80, 0x80}, {0xD800, 0xDC00}},
      {"four-byte lead before ASCII bytes", {0xEF, 0xBB, 0xBF, 0xF0, 0x41, 0x41, 0x41, 0x42},
       {0xDAC0, 0xDC01, 0x0042}},
  };
  checkDecoding(kCases, std::size(kCases));
}

// A byte that starts no sequence of the bytes left becomes U+FFFD on its own, and decoding goes
// on after it. These rows once stopped the decoding and dropped the rest of the text.
TEST(TextCodec, Utf8ByteThatStartsNoSequenceBecomesOneReplacementCharacter) {
  // Only the offending byte is replaced and decoding resumes at the very next one: in F0 42 43 the
  // lead becomes 0xFFFD and 42 and 43 stand for themselves. Cut-off two-byte and three-byte leads
  // are not replaced; they follow the formulas tested above.
  static const DecodeCase kCases[] = {
      // bytes 0xF5 to 0xFF start nothing
      {"0xFF between ASCII letters", {0xEF, 0xBB, 0xBF, 0x41, 0xFF, 0x42, 0x43, 0x44},
       {0x0041, 0xFFFD, 0x0042, 0x0043, 0x0044}},
      {"lead 0xF5 with three bytes after it", {0xEF, 0xBB, 0xBF, 0x41, 0xF5, 0x41, 0x42, 0x43, 0x44},
       {0x0041, 0xFFFD, 0x0041, 0x0042, 0x0043, 0x0044}},
      {"0xFF with one byte after it", {0xEF, 0xBB, 0xBF, 0xFF, 0x41}, {0xFFFD, 0x0041}},
      {"0xF8 as the last byte", {0xEF, 0xBB, 0xBF, 0x41, 0xF8}, {0x0041, 0xFFFD}},
      {"two bad bytes in a row", {0xEF, 0xBB, 0xBF, 0xFE, 0xFF, 0x41}, {0xFFFD, 0xFFFD, 0x0041}},
      {"a bad byte before a well-formed three-byte sequence",
       {0xEF, 0xBB, 0xBF, 0xF9, 0xE2, 0x82, 0xAC}, {0xFFFD, 0x20AC}},
      // four-byte leads without their three bytes
      {"four-byte lead as the last byte", {0xEF, 0xBB, 0xBF, 0x41, 0xF0}, {0x0041, 0xFFFD}},
      {"four-byte lead with one byte after it", {0xEF, 0xBB, 0xBF, 0xF0, 0x41}, {0xFFFD, 0x0041}},
      {"four-byte lead with two bytes after it", {0xEF, 0xBB, 0xBF, 0x41, 0xF0, 0x42, 0x43},
       {0x0041, 0xFFFD, 0x0042, 0x0043}},
      {"four-byte lead at the end after a whole four-byte sequence",
       {0xEF, 0xBB, 0xBF, 0xF0, 0x9F, 0x98, 0x80, 0xF4}, {0xD83D, 0xDE00, 0xFFFD}},
  };
  checkDecoding(kCases, std::size(kCases));
}

TEST(TextCodec, DecodesUnmarkedInputAsLatin1) {
  // The rows have at least three bytes, so they get past the short-input rule and the comparison
  // with the marks really decides.
  static const DecodeCase kCases[] = {
      {"ascii", {0x41, 0x42, 0x43}, {0x0041, 0x0042, 0x0043}},
      {"half a UTF-8 mark and another byte", {0xEF, 0xBB, 0x41}, {0x00EF, 0x00BB, 0x0041}},
      {"UTF-8 mark bytes in another order", {0xBB, 0xEF, 0xBF}, {0x00BB, 0x00EF, 0x00BF}},
      {"0xFE 0xFE is no mark", {0xFE, 0xFE, 0x41}, {0x00FE, 0x00FE, 0x0041}},
      {"NUL and high bytes", {0x00, 0x80, 0xFF, 0xE9}, {0x0000, 0x0080, 0x00FF, 0x00E9}},
  };
  checkDecoding(kCases, std::size(kCases));
}

TEST(TextCodec, EncodesOneBytePerUnitOrUtf16LittleEndian) {
  struct Case {
    const char* name;
    Units units;
    Bytes expected;
  };
  // One unit of 0xFE or more switches the whole text to marked UTF-16, so one-byte output cannot
  // begin with a UTF-16 mark. Text opening with EF BB BF is switched as well, since the decoder
  // would take those bytes for a mark; EF BB alone may stay at one byte per unit.
  static const Case kCases[] = {
      {"empty text: no bytes", {}, {}},
      {"ascii", {u'A', u'b'}, {0x41, 0x62}},
      {"0xFD is the largest one-byte unit", {0x00FD, 0x0000}, {0xFD, 0x00}},
      {"0xFE forces two bytes", {0x0041, 0x00FE}, {0xFF, 0xFE, 0x41, 0x00, 0xFE, 0x00}},
      {"0xFF forces two bytes", {0x00FF}, {0xFF, 0xFE, 0xFF, 0x00}},
      {"a unit above 0xFF", {0x20AC}, {0xFF, 0xFE, 0xAC, 0x20}},
      // Regression: these units were written as the bytes of a UTF-8 mark and read back without them.
      {"text starting with the UTF-8 mark's bytes", {0x00EF, 0x00BB, 0x00BF, 0x0041},
       {0xFF, 0xFE, 0xEF, 0x00, 0xBB, 0x00, 0xBF, 0x00, 0x41, 0x00}},
      {"only the first two of those bytes", {0x00EF, 0x00BB}, {0xEF, 0xBB}},
      {"those bytes later in the text", {0x0041, 0x00EF, 0x00BB, 0x00BF}, {0x41, 0xEF, 0xBB, 0xBF}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(EncodeText(textOf(c.units)), c.expected) << c.name;
  }
}

TEST(TextCodec, EveryShortTextReadsBackUnchanged) {
  // Units chosen around every boundary of both encodings and all three marks.
  static const char16_t kAlphabet[] = {0x0000, 0x0041, 0x00BB, 0x00BF, 0x00EF,
                                       0x00FD, 0x00FE, 0x00FF, 0x20AC, 0xD83D};
  constexpr int kSize = sizeof kAlphabet / sizeof kAlphabet[0];
  // Three units are as long as the longest mark, so the loop meets each mark spelled out as text.
  // In all 1 + 10 + 100 + 1000 texts are tried.
  for (int length = 0; length <= 3; ++length) {
    int combinations = 1;
    for (int i = 0; i < length; ++i) combinations *= kSize;
    for (int k = 0; k < combinations; ++k) {
      Units units;
      // Reads k as a number in base kSize, lowest digit first: at length 3, k = 123 picks entries
      // 3, 2 and 1, the units 0x00BF, 0x00BB and 0x0041.
      for (int i = 0, rest = k; i < length; ++i, rest /= kSize) units.push_back(kAlphabet[rest % kSize]);
      Bytes bytes = EncodeText(textOf(units));
      // ASSERT stops at the first text that fails, so a broken codec does not print up to a
      // thousand failures.
      ASSERT_EQ(unitsOf(decode(bytes)), units) << "length " << length << " combination " << k;
    }
  }
}

// A temporary file that goes away with the test.
class TempFile {
 public:
  // tmpfile gives null when it fails, so the tests check get() before they use the file.
  TempFile() : file_(std::tmpfile()) {}
  ~TempFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  FILE* get() const { return file_; }

 private:
  FILE* file_;
};

Bytes contentsOf(FILE* file) {
  // A stream that was just written needs a flush or a reposition before it may be read; rewind
  // does both and starts at the first byte.
  std::rewind(file);
  Bytes bytes;
  // An int, because a char could not tell EOF from the byte 0xFF.
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  return bytes;
}

TEST(TextCodec, SaveTextWritesTheEncodingWithoutClosing) {
  struct Case {
    const char* name;
    Units units;
  };
  static const Case kCases[] = {
      {"empty", {}},
      {"one byte per unit", {u'h', u'i', 0x00E9}},
      {"two bytes per unit", {u'h', 0x20AC}},
  };
  for (const Case& c : kCases) {
    TempFile file;
    ASSERT_NE(file.get(), nullptr);
    EXPECT_TRUE(SaveText(textOf(c.units), file.get())) << c.name;
    // Reading through the same stream works only if SaveText has left it open.
    EXPECT_EQ(contentsOf(file.get()), EncodeText(textOf(c.units))) << c.name;
    // contentsOf has left the position at the end, where LoadText would find nothing.
    std::rewind(file.get());
    EXPECT_EQ(unitsOf(LoadText(file.get())), c.units) << c.name;
  }
}

TEST(TextCodec, SaveTextReportsAShortWrite) {
  struct Case {
    const char* name;
    int units;
    bool buffered;
  };
  // /dev/full refuses every byte. An unbuffered stream shows it at once; a buffered one when the
  // text is larger than the stream's buffer.
  static const Case kCases[] = {
      {"unbuffered", 10, false},
      {"larger than the buffer", 1 << 16, true},
  };
  for (const Case& c : kCases) {
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr) << c.name;
    // setvbuf must come before any other use of the stream.
    if (!c.buffered) std::setvbuf(full, nullptr, _IONBF, 0);
    // The unit is below 0xFE, so it is written as one byte: the second row sends 65536 bytes. Ten
    // bytes would only sit in a buffer and the write would seem to succeed, which is why the short
    // row turns buffering off.
    Units units(static_cast<size_t>(c.units), u'x');
    EXPECT_FALSE(SaveText(textOf(units), full)) << c.name;
    std::fclose(full);
  }
}

TEST(TextCodec, LoadTextReadsEverySizeAcrossChunkBoundaries) {
  struct Case {
    const char* name;
    int size;
  };
  static const Case kCases[] = {
      {"empty file", 0},        {"one byte", 1},      {"one short of a chunk", 4095},
      {"exactly one chunk", 4096}, {"one past a chunk", 4097}, {"two chunks", 8192},
      {"several chunks", 10000},
  };
  for (const Case& c : kCases) {
    TempFile file;
    ASSERT_NE(file.get(), nullptr);
    Units units;
    // Only letters are used, so the file holds no mark and each byte comes back as one unit.
    for (int i = 0; i < c.size; ++i) units.push_back(static_cast<char16_t>('a' + i % 26));
    Bytes bytes(units.begin(), units.end());
    // An empty vector may have a null data(), which is not handed to fwrite.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    EXPECT_EQ(unitsOf(LoadText(file.get())), units) << c.name;
    // The end flag is set only when a read runs into the end. A file of exactly 4096 bytes fills
    // one chunk without setting it, so a further read has to follow.
    EXPECT_TRUE(std::feof(file.get())) << c.name << ": reading goes on until a short read";
  }
}

// An endless stream is read only up to the limit the caller gives.
TEST(TextCodec, LoadTextStopsAtTheLimitItIsGiven) {
  struct Case {
    const char* name;
    int limit;
  };
  static const Case kCases[] = {
      {"nothing", 0}, {"inside the first chunk", 100}, {"exactly one chunk", 4096},
      {"across chunks", 10001},
  };
  for (const Case& c : kCases) {
    FILE* endless = std::fopen("/dev/zero", "rb");
    ASSERT_NE(endless, nullptr);
    // The device yields zero bytes, which form no mark, so each byte becomes one unit and the
    // length equals the bytes taken. The last row needs two full chunks and 1809 bytes of a third.
    EXPECT_EQ(LoadText(endless, c.limit).Length(), c.limit) << c.name;
    std::fclose(endless);
  }
}

TEST(TextCodec, LoadTextStartsAtTheCurrentPosition) {
  TempFile file;
  ASSERT_NE(file.get(), nullptr);
  static const unsigned char kBytes[] = {'s', 'k', 'i', 'p', 0xFF, 0xFE, 0x41, 0x00};
  std::fwrite(kBytes, 1, sizeof kBytes, file.get());
  // Moves past the four letters, and also makes the change from writing to reading legal.
  std::fseek(file.get(), 4, SEEK_SET);
  // What is left is FF FE 41 00, one marked unit; read from the start, the same file would be
  // eight unmarked ones.
  EXPECT_EQ(unitsOf(LoadText(file.get())), Units{0x0041}) << "the mark is looked for where reading starts";
}

TEST(TextCodec, LoadTextOfAnUnreadableFileIsEmpty) {
  FILE* writeOnly = std::fopen("/dev/null", "w");
  ASSERT_NE(writeOnly, nullptr);
  // The stream is open for writing only, so the read fails at once; the caller sees an empty text,
  // not an error.
  EXPECT_EQ(LoadText(writeOnly).Length(), 0);
  std::fclose(writeOnly);
}

}  // namespace
