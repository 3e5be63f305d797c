// The random generator's state and its one draw, and the float absolute value.
#include "runtime/random.h"

uint32_t randomSeed;

namespace {

// The generator's step: seed * kMultiplier + kIncrement, modulo 2^32 (unsigned wrap-around). A
// full-period linear congruential generator for a power-of-two modulus.
constexpr uint32_t kRandomMultiplier = 1664525u;
constexpr uint32_t kRandomIncrement = 1013904223u;

// Only the top 24 bits of the seed are returned: the low bits of such a generator repeat with short
// periods, and 24 bits fit a float's significand, so k / 2^24 is exact.
constexpr int kRandomDiscardedBits = 8;
constexpr float kRandomScale = 1.0f / 16777216.0f;  // 2^-24

}  // namespace

float RandomFraction() {
  randomSeed = randomSeed * kRandomMultiplier + kRandomIncrement;
  return static_cast<float>(randomSeed >> kRandomDiscardedBits) * kRandomScale;
}

float AbsoluteValue(float x) { return x >= 0.0f ? x : -x; }
