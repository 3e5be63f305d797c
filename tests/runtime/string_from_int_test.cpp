// String::FromInt: the decimal text of every int, the extremes included.
#include "runtime/string.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// Takes the units by pointer and length, so a wrong Length() shows up as a wrong text, and the
// table is checked without String's own equality.
std::u16string unitsOf(const String& text) {
  return std::u16string(text.Units(), text.Units() + text.Length());
}

TEST(StringFromInt, GivesTheDecimalDigitsWithASignOnlyWhenNegative) {
  struct Case {
    const char* name;
    int value;
    std::u16string text;
  };
  static const Case kCases[] = {
      {"zero", 0, u"0"},
      {"one digit", 7, u"7"},
      {"negative one digit", -7, u"-7"},
      {"a score", 1200, u"1200"},
      {"zeros inside", 1000001, u"1000001"},
      {"largest int", INT_MAX, u"2147483647"},
      {"smallest int, whose negation overflows", INT_MIN, u"-2147483648"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(unitsOf(String::FromInt(c.value)), c.text) << c.name;
  }
}

TEST(StringFromInt, JoinsOtherStrings) {
  String line = String::FromChars("Score: ") + String::FromInt(-42);
  // The seven units of "Score: " and the three of "-42" must give the same ten units as the text
  // built in one piece, whichever blocks hold them.
  EXPECT_TRUE(line == String::FromChars("Score: -42"));
}

}  // namespace
