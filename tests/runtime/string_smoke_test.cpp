/*
 * Checks that concatenation, float formatting and equality work together on strings.
 */
#include "runtime/string.h"

#include <gtest/gtest.h>

TEST(StringSmoke, ConcatenatesAndFormats) {
  String s = String::FromChars("a") + String::FromFloat(1.5f);
  EXPECT_EQ(s, String::FromChars("a1.5"));
}
