// String: block allocation and release, the constructions, concatenation and conversions.
#include "runtime/string.h"

#include "runtime/array.h"
#include "runtime/memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The shared empty block. Its refs count up and down like any other block's but mean nothing: a
// block with no units is never freed.
StringBlock emptyBlock = {1, 0};

// Ample for "%.17lg" of a widened float, which takes about two dozen characters, and the ".0" that
// may follow.
constexpr int kFloatTextBufferSize = 256;

// A text's length is an int (unitCount); a longer text cannot be held, like a block the system
// cannot supply.
int checkedLength(int64_t n) {
  // Callers add in 64 bits so that the excess is still visible here: 2147483647 + 1 arrives as
  // 2147483648, where an int sum would have overflowed.
  if (n > INT32_MAX)
    OutOfMemory();
  return static_cast<int>(n);
}

StringBlock* allocateBlock(int n) {
  auto* block = static_cast<StringBlock*>(
      AllocateOrDie(BlockBytesOrDie(sizeof(StringBlock), sizeof(char16_t), n, SIZE_MAX)));
  // This first reference belongs to the String that adopts the block; the private constructor
  // therefore does not count again.
  block->refs = 1;
  block->unitCount = n;
  return block;
}

}  // namespace

StringBlock* String::EmptyBlock() { return &emptyBlock; }

String::String() : block_(EmptyBlock()) { block_->refs += 1; }

String::String(const String& other) : block_(other.block_) { block_->refs += 1; }

String& String::operator=(const String& other) {
  // Count the source first, so that assigning a string to itself never frees its block.
  other.block_->refs += 1;
  Release();
  block_ = other.block_;
  return *this;
}

String::~String() { Release(); }

void String::Release() {
  // After a free block_ dangles, so a caller must replace it at once, as operator= does, or be the
  // destructor.
  block_->refs -= 1;
  if (block_->refs == 0 && block_->unitCount != 0) std::free(block_);
}

String String::WithLength(int n) {
  // The result shares the empty block, which has no room for units, so a caller must write nothing
  // when n is 0 or less.
  if (n <= 0) return String();
  return String(allocateBlock(n));
}

String String::FromUnits(const char16_t* units, int n) {
  String s = WithLength(n);
  // Also keeps a negative n from turning into a huge size_t, and lets units be null when there is
  // nothing to copy.
  if (n > 0)
    std::memcpy(s.UnitsToFill(), units, sizeof(char16_t) * static_cast<size_t>(n));
  return s;
}

String String::FromWide(const char16_t* text) {
  // Counted in 64 bits so that checkedLength sees the true length of an overlong text.
  int64_t n = 0;
  while (text[n] != 0) ++n;
  return FromUnits(text, checkedLength(n));
}

String String::FromBytes(const unsigned char* bytes, int n) {
  String s = WithLength(n);
  char16_t* units = s.UnitsToFill();
  for (int i = 0; i < n; ++i) units[i] = bytes[i];
  return s;
}

String String::FromChars(const char* text) {
  int n = checkedLength(static_cast<int64_t>(std::strlen(text)));
  String s = WithLength(n);
  char16_t* units = s.UnitsToFill();
  for (int i = 0; i < n; ++i) {
    // Going through signed char gives the same unit whether plain char is signed or not: byte 0xE9
    // is -23 and becomes 0xFFE9, which ToCString's mask turns back into 0xE9.
    units[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
  }
  return s;
}

String String::FromFloat(float value) {
  char buffer[kFloatTextBufferSize];
  std::snprintf(buffer, sizeof buffer, "%.17lg", static_cast<double>(value));
  // 3.0f prints as "3" and becomes "3.0"; 2.5f stays "2.5".
  if (std::strchr(buffer, '.') == nullptr && std::strchr(buffer, 'e') == nullptr) {
    // strncat's bound leaves out the terminator it adds, hence the - 1.
    std::strncat(buffer, ".0", sizeof buffer - std::strlen(buffer) - 1);
  }
  return FromChars(buffer);
}

String operator+(const String& a, const String& b) {
  // An empty side costs no allocation, since the other operand's block is shared. Past these two
  // tests s has a block of its own, so filling it touches no other string.
  if (a.Length() == 0) return b;
  if (b.Length() == 0) return a;
  String s = String::WithLength(checkedLength(int64_t{a.Length()} + b.Length()));
  char16_t* units = s.UnitsToFill();
  std::memcpy(units, a.Units(), sizeof(char16_t) * static_cast<size_t>(a.Length()));
  std::memcpy(units + a.Length(), b.Units(), sizeof(char16_t) * static_cast<size_t>(b.Length()));
  return s;
}

char* String::ToCString() const {
  // The block belongs to the collector, so the returned pointer outlives this local array. The
  // extra element holds the terminator.
  Array<char> text(checkedLength(int64_t{Length()} + 1));
  char* bytes = text.Data();
  // Unit 0x0141 becomes 0x41, 'A'; a unit such as 0x0100 becomes 0 and ends the C text there.
  for (int i = 0; i < Length(); ++i) bytes[i] = static_cast<char>(UnitAt(i) & 0xFF);
  bytes[Length()] = 0;
  return bytes;
}

wchar_t* String::ToWideCString() const {
  Array<wchar_t> text(checkedLength(int64_t{Length()} + 1));
  wchar_t* units = text.Data();
  // Units are copied one for one, so a surrogate pair stays two elements even where wchar_t has 32
  // bits.
  for (int i = 0; i < Length(); ++i) units[i] = static_cast<wchar_t>(UnitAt(i));
  units[Length()] = 0;
  return units;
}

std::string String::ToUtf8() const {
  std::string out;
  // Enough for pure ASCII; other text makes the string grow.
  out.reserve(static_cast<size_t>(Length()));
  const char16_t* units = Units();
  int n = Length();
  for (int i = 0; i < n; ++i) {
    uint32_t c = units[i];
    // The bound is tested before units[i + 1] is read, so a high surrogate at the end counts as a
    // lone one.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      // 0x20AC becomes E2 82 AC; lone surrogates take this branch too.
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool String::operator==(const String& other) const {
  // Settles two empty texts as well, since they share one block.
  if (block_ == other.block_) return true;
  if (Length() != other.Length()) return false;
  // Fit for equality only: on a little-endian machine the sign of memcmp would not follow unit
  // order.
  return std::memcmp(Units(), other.Units(), sizeof(char16_t) * static_cast<size_t>(Length())) == 0;
}

String String::FromInt(int value) {
  constexpr int kIntTextBufferSize = 12;  // "-2147483648" and its terminator
  char text[kIntTextBufferSize];
  std::snprintf(text, sizeof text, "%d", value);
  return FromChars(text);
}
