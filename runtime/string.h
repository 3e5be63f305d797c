// String: immutable, reference-counted UTF-16 text values, outside the collector.
//
// Use:
//   String a = String::FromChars("data/");
//   String b = a + String::FromWide(u"font.png");   // concatenation allocates one block
//   char* name = b.ToCString();                      // collected copy: use at once
//
// A String is one pointer to a StringBlock, never null. Copies share the block and count it; the
// last release frees it. Every text of length 0 is the one static empty block, which is never
// freed. Code units are not interpreted: no surrogate pairing, normalisation or case rules.
// Lengths are ints: a text that would be longer (a concatenation, a converted C text) ends the
// process with "Out of memory", as a block the system cannot supply does; a negative length gives
// the empty text.
#pragma once

#include <cstdint>
#include <string>

struct StringBlock {
  int32_t refs;       // String values that point to the block
  int32_t unitCount;  // UTF-16 code units that follow the header
  // unitCount char16_t units follow, with no terminator
};

class String {
 public:
  String();
  String(const String& other);
  String& operator=(const String& other);
  ~String();

  // n units, content unset: only the caller that made the string writes them, through
  // UnitsToFill, before the string is copied anywhere.
  static String WithLength(int n);
  static String FromUnits(const char16_t* units, int n);
  static String FromWide(const char16_t* text);
  // Each byte becomes the unit of the same value (Latin-1).
  static String FromBytes(const unsigned char* bytes, int n);
  // Each byte is widened as a signed 8-bit value: 0x80..0xFF become 0xFF80..0xFFFF.
  static String FromChars(const char* text);
  // "%.17lg" of the widened value, with ".0" appended when the text has neither '.' nor 'e'.
  static String FromFloat(float value);
  // The decimal digits of value, with '-' before a negative one: "1200", "-7", "-2147483648".
  static String FromInt(int value);

  int Length() const { return block_->unitCount; }
  char16_t UnitAt(int i) const { return Units()[i]; }
  const char16_t* Units() const { return reinterpret_cast<const char16_t*>(block_ + 1); }
  char16_t* UnitsToFill() { return reinterpret_cast<char16_t*>(block_ + 1); }
  const StringBlock* Block() const { return block_; }

  // NUL-terminated copies in collected Array blocks, valid until the end of the current collection
  // cycle at the latest: use them at once. ToCString keeps the low byte of each unit.
  char* ToCString() const;
  wchar_t* ToWideCString() const;

  // The text as UTF-8 for the file system: surrogate pairs become one code point; a lone surrogate
  // is written as its own three-byte sequence, so every unit arrives unchanged in meaning.
  std::string ToUtf8() const;

  bool operator==(const String& other) const;
  bool operator!=(const String& other) const { return !(*this == other); }

 private:
  explicit String(StringBlock* block) : block_(block) {}
  static StringBlock* EmptyBlock();
  void Release();

  StringBlock* block_;
};

String operator+(const String& a, const String& b);
