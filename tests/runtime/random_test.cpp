// Random numbers: the generator's sequence from the start seed, its range, and the absolute value.
#include "runtime/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

TEST(Random, SequenceFromTheStartSeed) {
  struct Draw {
    uint32_t topBits;  // the result times 2^24
    // The two fields belong together: topBits is seedAfter shifted right by 8, as in 3067928073 /
    // 256 = 11984094 with 9 left over.
    uint32_t seedAfter;
  };
  static const Draw kDraws[] = {
      {11984094u, 3067928073u},
      {3473103u, 889114580u},
      {12575225u, 3219257635u},
  };
  // The seed is a global that other tests change too, so it is set here; the first step gives 1234
  // * 1664525 + 1013904223 = 3067928073.
  randomSeed = 1234;
  int index = 0;
  for (const Draw& d : kDraws) {
    float value = RandomFraction();
    // Exact comparison is right here: a 24-bit integer fits a float, and dividing by 2^24 changes
    // only the exponent.
    EXPECT_EQ(value, static_cast<float>(d.topBits) / 16777216.0f) << "draw " << index;
    EXPECT_EQ(randomSeed, d.seedAfter) << "draw " << index;
    ++index;
  }
}

// The seed whose next value is `next`: the step is a bijection on 32-bit values.
uint32_t seedBefore(uint32_t next) {
  const uint32_t multiplier = 1664525u;
  uint32_t inverse = multiplier;  // Newton's iteration for the inverse modulo 2^32
  // An odd number is its own inverse modulo 8, so the start has 3 correct bits; each round doubles
  // them (6, 12, 24, 48), which passes 32 in the fourth.
  for (int i = 0; i < 5; ++i) inverse *= 2u - multiplier * inverse;
  return (next - 1013904223u) * inverse;
}

TEST(Random, ResultIsTheTopTwentyFourBitsOverTwoToTheTwentyFour) {
  struct Case {
    const char* name;
    uint32_t nextSeed;
    float expected;
  };
  static const Case kCases[] = {
      {"all bits set: largest result, below 1", 0xFFFFFFFFu, 16777215.0f / 16777216.0f},
      {"top 24 bits zero: exactly 0", 0x000000FFu, 0.0f},
      {"only the low byte differs from zero", 0x00000000u, 0.0f},
      {"lowest top bit", 0x00000100u, 1.0f / 16777216.0f},
      {"half", 0x80000000u, 0.5f},
  };
  for (const Case& c : kCases) {
    // RandomFraction steps the seed before using it, so the seed is set one step back.
    randomSeed = seedBefore(c.nextSeed);
    float value = RandomFraction();
    EXPECT_EQ(randomSeed, c.nextSeed) << c.name;
    EXPECT_EQ(value, c.expected) << c.name;
    EXPECT_LT(value, 1.0f) << c.name;
  }
}

TEST(Random, AbsoluteValueKeepsNegativeZero) {
  struct Case {
    const char* name;
    float x;
    float expected;
    bool negativeSign;
  };
  static const Case kCases[] = {
      {"positive", 2.5f, 2.5f, false},
      {"negative", -2.5f, 2.5f, false},
      {"zero", 0.0f, 0.0f, false},
      {"negative zero comes back unchanged", -0.0f, -0.0f, true},
      {"negative infinity", -INFINITY, INFINITY, false},
  };
  for (const Case& c : kCases) {
    float result = AbsoluteValue(c.x);
    EXPECT_EQ(result, c.expected) << c.name;
    // -0.0f == 0.0f holds, so only the sign bit tells the two zeros apart.
    EXPECT_EQ(std::signbit(result), c.negativeSign) << c.name;
  }
}

}  // namespace
