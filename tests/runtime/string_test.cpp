// Strings: constructions, sharing and counting, the empty block, concatenation, conversions.
#include "runtime/string.h"

#include "runtime/array.h"
#include "runtime/collector.h"
#include "tests/runtime/test_roots.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Gives the units as plain numbers, so tests can compare texts holding NULs or lone surrogates
// that no string literal expresses well.
std::vector<char16_t> unitsOf(const String& s) {
  return std::vector<char16_t>(s.Units(), s.Units() + s.Length());
}

std::u16string textOf(const String& s) { return std::u16string(s.Units(), static_cast<size_t>(s.Length())); }

// The temporary String is gone when this returns, but the pointer stays good: the empty block is
// static storage and is not freed with its last user.
const StringBlock* emptyBlock() { return String().Block(); }

// --- FromFloat ---

TEST(String, FromFloatUsesSeventeenDigitsAndAddsPointZeroToWholeNumbers) {
  struct Case {
    const char* name;
    float value;
    const char16_t* expected;
  };
  // Values are written with up to 17 significant digits and trailing zeros dropped. 0.1f is really
  // 0.100000001490116119..., which rounds to 0.10000000149011612. 1e17f is 99999998430674944,
  // exactly 17 digits, so it needs no exponent and gets ".0"; 1e20f needs 21 digits and turns to
  // exponent form.
  static const Case kCases[] = {
      // whole numbers get ".0"
      {"one", 1.0f, u"1.0"},
      {"two", 2.0f, u"2.0"},
      {"three", 3.0f, u"3.0"},
      {"five", 5.0f, u"5.0"},
      {"hundred", 100.0f, u"100.0"},
      {"negative zero", -0.0f, u"-0.0"},
      // exact binary fractions print short
      {"half", 0.5f, u"0.5"},
      {"one and a half", 1.5f, u"1.5"},
      {"seven and a half", 7.5f, u"7.5"},
      // the float's exact value to 17 digits
      {"tenth", 0.1f, u"0.10000000149011612"},
      {"12.345", 12.345f, u"12.345000267028809"},
      // exponent notation already has an 'e' and gets no suffix
      {"large power of ten", 1e20f, u"1.0000000200408773e+20"},
      {"small, trailing zero dropped", 1e-10f, u"1.000000013351432e-10"},
      {"just past 17 digits", 1e17f, u"99999998430674944.0"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(textOf(String::FromFloat(c.value)), std::u16string(c.expected)) << c.name;
  }
}

TEST(String, FromFloatOfInfinityAndNanFollowsTheSameSuffixRule) {
  struct Case {
    const char* name;
    float value;
    const char16_t* expected;
  };
  // The conversion prints these without '.' or 'e', so they take the ".0" suffix like whole numbers.
  static const Case kCases[] = {
      {"infinity", std::numeric_limits<float>::infinity(), u"inf.0"},
      {"negative infinity", -std::numeric_limits<float>::infinity(), u"-inf.0"},
      {"nan", std::fabs(std::numeric_limits<float>::quiet_NaN()), u"nan.0"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(textOf(String::FromFloat(c.value)), std::u16string(c.expected)) << c.name;
  }
}

// --- 8-bit and 16-bit constructions ---

TEST(String, ConstructionsWidenBytesAsTheirRulesSay) {
  // 0x41 widens the same way under both rules; the other three have the top bit set, where signed
  // and unsigned widening part.
  static const unsigned char kBytes[] = {0x41, 0xE9, 0x80, 0xFF};
  static const char16_t kUnits[] = {0x0041, 0xD800, 0xFFFF};
  struct Case {
    const char* name;
    String value;
    std::vector<char16_t> expected;
  };
  const Case kCases[] = {
      {"FromChars widens as signed: 0xE9 becomes 0xFFE9", String::FromChars("A\xE9\x80\xFF"),
       {0x0041, 0xFFE9, 0xFF80, 0xFFFF}},
      {"FromBytes widens as unsigned: 0xE9 stays 0x00E9", String::FromBytes(kBytes, 4),
       {0x0041, 0x00E9, 0x0080, 0x00FF}},
      {"FromBytes takes a NUL as a unit", String::FromBytes(reinterpret_cast<const unsigned char*>("a\0b"), 3),
       {u'a', 0, u'b'}},
      {"FromUnits copies units unpaired", String::FromUnits(kUnits, 3), {0x0041, 0xD800, 0xFFFF}},
      {"FromWide stops at the NUL", String::FromWide(u"wide\0rest"), {u'w', u'i', u'd', u'e'}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(unitsOf(c.value), c.expected) << c.name;
    // A fresh block starts with one reference, held here by the table row.
    EXPECT_EQ(c.value.Block()->refs, 1) << c.name;
  }
}

TEST(String, EveryEmptyResultIsTheSharedEmptyBlock) {
  static const unsigned char kByte = 0x41;
  static const char16_t kUnit = 0x41;
  struct Case {
    const char* name;
    String value;
  };
  const Case kCases[] = {
      {"default", String()},
      {"empty 8-bit text", String::FromChars("")},
      {"empty wide text", String::FromWide(u"")},
      {"zero bytes", String::FromBytes(&kByte, 0)},
      {"zero units", String::FromUnits(&kUnit, 0)},
      {"length 0", String::WithLength(0)},
      {"empty plus empty", String() + String::FromChars("")},
      // Negative lengths make no block of a wrapped size.
      {"length -1", String::WithLength(-1)},
      {"length INT_MIN", String::WithLength(INT_MIN)},
      {"-1 bytes", String::FromBytes(&kByte, -1)},
      {"-1 units", String::FromUnits(&kUnit, -1)},
  };
  for (const Case& c : kCases) {
    // Comparing block addresses is stronger than comparing lengths: an empty string in a block of
    // its own would pass the length check and fail this one.
    EXPECT_EQ(c.value.Block(), emptyBlock()) << c.name;
    EXPECT_EQ(c.value.Length(), 0) << c.name;
  }
}

// --- Counting ---

TEST(String, CopiesShareTheBlockAndCountIt) {
  String a = String::FromChars("shared");
  {
    String b = a;
    EXPECT_EQ(b.Block(), a.Block());
    // One count for each String on the block: a and b make 2, c makes 3, and leaving the scope
    // takes it back to 1.
    EXPECT_EQ(a.Block()->refs, 2);
    String c;
    c = b;
    EXPECT_EQ(a.Block()->refs, 3);
  }
  EXPECT_EQ(a.Block()->refs, 1);
  // The block has a single reference here, so an assignment that released the old value before
  // taking the new one would free the text it is about to keep. The text is read again below for
  // that reason.
  a = a;
  EXPECT_EQ(a.Block()->refs, 1) << "self-assignment neither frees nor leaks a count";
  EXPECT_EQ(textOf(a), u"shared");
}

TEST(String, ReleasingTheLastCopyOfTheEmptyBlockDoesNotFreeIt) {
  // The address is kept so the count can be read after e is gone.
  const StringBlock* empty = emptyBlock();
  {
    String e;
    // Bring the count to what the last copy would see; its release reaches 0, and freeing static
    // storage would crash or be reported by the sanitizer.
    const_cast<StringBlock*>(e.Block())->refs = 1;
  }
  EXPECT_EQ(empty->refs, 0);
  // A new empty string must still find the same block after its count has been at 0.
  String again;
  EXPECT_EQ(again.Block(), empty);
  EXPECT_EQ(again.Length(), 0);
}

// --- Concatenation ---

TEST(String, ConcatenationWithAnEmptyOperandSharesTheOtherBlock) {
  String text = String::FromChars("abc");
  struct Case {
    const char* name;
    String (*join)(const String&);
  };
  static const Case kCases[] = {
      {"empty + text", [](const String& t) { return String() + t; }},
      {"text + empty", [](const String& t) { return t + String(); }},
  };
  for (const Case& c : kCases) {
    // Read again for each row, since joined gives its reference back at the end of the row.
    int refs = text.Block()->refs;
    String joined = c.join(text);
    EXPECT_EQ(joined.Block(), text.Block()) << c.name;
    EXPECT_EQ(text.Block()->refs, refs + 1) << c.name;
  }
}

TEST(String, ConcatenationCopiesBothOperandsIntoANewBlock) {
  String a = String::FromChars("data/");
  // The unit 0x20AC does not fit a byte, so a join that copied bytes instead of units would spoil
  // it.
  String b = String::FromWide(u"font\x20AC.png");
  String joined = a + b;
  EXPECT_EQ(textOf(joined), u"data/font\x20AC.png");
  EXPECT_NE(joined.Block(), a.Block());
  EXPECT_EQ(joined.Block()->refs, 1);
  // Joining copies the text and keeps no reference to its operands.
  EXPECT_EQ(a.Block()->refs, 1);
}

TEST(String, EqualityComparesUnits) {
  // The two sides are separate blocks, so equality cannot rest on the block address.
  EXPECT_EQ(String::FromChars("abc"), String::FromWide(u"abc"));
  EXPECT_NE(String::FromChars("abc"), String::FromWide(u"abd"));
  // One text is the start of the other, so the lengths must be compared as well as the shared
  // units.
  EXPECT_NE(String::FromChars("abc"), String::FromWide(u"ab"));
}

// --- Conversions ---

TEST(String, ToCStringKeepsTheLowByteOfEachUnit) {
  struct Case {
    const char* name;
    String value;
    std::string expected;  // the bytes before the terminator
  };
  // The literals are split before "b" because b is a hex digit: in one piece the escape would take
  // it in as part of the number.
  const Case kCases[] = {
      {"ascii", String::FromChars("abc"), "abc"},
      {"0x20AC becomes 0xAC", String::FromWide(u"a\x20AC" "b"), "a\xAC" "b"},
      {"0xFFE9 becomes 0xE9", String::FromChars("\xE9"), "\xE9"},
      {"empty gives a single NUL", String(), ""},
  };
  for (const Case& c : kCases) {
    char* text = c.value.ToCString();
    // The length comes from the String, so a NUL written too early shows as a wrong byte instead
    // of a shorter text.
    EXPECT_EQ(std::string(text, static_cast<size_t>(c.value.Length())), c.expected) << c.name;
    EXPECT_EQ(text[c.value.Length()], '\0') << c.name;
  }
}

TEST(String, ToCStringAndToWideCStringLiveInCollectedBlocks) {
  // Roots go first, then the collection, so the heap is empty and the object counts below can be
  // exact numbers.
  testRoots.clear();
  CollectEverything();
  String text = String::FromWide(u"x\x20AC");
  char* bytes = text.ToCString();
  EXPECT_EQ(gc_object_count, 1);
  // The newest object is at the head of the chain. Its sizeMark also carries the mark bit, so the
  // size is masked out. Sizes are rounded up to a multiple of 8: with a 16-byte header, 16 + 3 + 7
  // = 26 would give 24.
  EXPECT_EQ(gc_all_objects->sizeMark & kGcSizeMask, (sizeof(Array<char>::Rep) + 3 + 7) / 8 * 8)
      << "a char array of the two units and the terminator";
  EXPECT_EQ(bytes[1], '\xAC');
  wchar_t* wide = text.ToWideCString();
  EXPECT_EQ(gc_object_count, 2);
  EXPECT_EQ(wide[0], L'x');
  EXPECT_EQ(wide[1], static_cast<wchar_t>(0x20AC));
  EXPECT_EQ(wide[2], L'\0');
  // A raw pointer in a local variable is not a root, so both copies are swept here; bytes and wide
  // must not be read after this.
  CollectEverything();
  EXPECT_EQ(gc_object_count, 0) << "nothing refers to the copies";
}

TEST(String, ToUtf8PairsSurrogatesAndKeepsLoneOnes) {
  struct Case {
    const char* name;
    std::u16string units;
    std::string expected;
  };
  // The pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which takes four bytes.
  // A surrogate without its partner is written by the three-byte form, so 0xD800 becomes ED A0 80
  // and no unit is lost.
  static const Case kCases[] = {
      {"ascii", u"data/a.txt", "data/a.txt"},
      {"two bytes", u"\x00E9", "\xC3\xA9"},
      {"three bytes", u"\x20AC", "\xE2\x82\xAC"},
      {"surrogate pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {"lone high surrogate", std::u16string(1, char16_t(0xD800)), "\xED\xA0\x80"},
      {"high surrogate at the end after text", std::u16string(u"a") + char16_t(0xDBFF), "a\xED\xAF\xBF"},
  };
  for (const Case& c : kCases) {
    String s = String::FromUnits(c.units.data(), static_cast<int>(c.units.size()));
    EXPECT_EQ(s.ToUtf8(), c.expected) << c.name;
  }
}

}  // namespace
