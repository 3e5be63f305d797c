// Millisecond clock values: 32-bit readings that wrap around modulo 2^32, and the arithmetic that
// stays right across the wrap.
//
// Use:
//   int32_t now = WrapMillis(seconds * 1000);          // past 2^31 ms the value turns negative
//   if (MillisBetween(due, now) > 0) ...               // "now is past due", across the wrap too
//   due = AddMillis(now, 1000);
//
// A reading counts milliseconds modulo 2^32, so the clock goes on ticking after 24.8 days instead
// of sticking; two readings compare by their difference, which is right while they lie less than
// 2^31 ms apart. Comparing two readings with < or > is wrong across the wrap.
#pragma once

#include <cmath>
#include <cstdint>

constexpr double kMillisWrap = 4294967296.0;  // 2^32: a reading is a count of ms modulo this

// The reading whose 32 bits are floor(millis) modulo 2^32; 0 for NaN and the infinities, which
// no clock answers. Converting a double past the int range directly would be undefined.
inline int32_t WrapMillis(double millis) {
  if (!std::isfinite(millis)) return 0;
  double wrapped = std::fmod(std::floor(millis), kMillisWrap);
  if (wrapped < 0) wrapped += kMillisWrap;
  return static_cast<int32_t>(static_cast<uint32_t>(wrapped));
}

// later - earlier modulo 2^32, as a signed count: positive when later lies after earlier.
inline int32_t MillisBetween(int32_t earlier, int32_t later) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// time + millis modulo 2^32.
inline int32_t AddMillis(int32_t time, int32_t millis) {
  return static_cast<int32_t>(static_cast<uint32_t>(time) + static_cast<uint32_t>(millis));
}

// A reading as the count it stands for in the first 2^32 ms: 0 .. 2^32 - 1.
inline double MillisCount(int32_t time) { return static_cast<uint32_t>(time); }
