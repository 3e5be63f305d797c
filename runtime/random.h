// The framework's pseudo-random generator (a 32-bit linear congruential generator with a fixed
// start seed) and the float absolute value.
#pragma once

#include <cstdint>

// The generator's whole state; InitFrameworkGlobals sets it to 1234.
extern uint32_t randomSeed;

// Advances randomSeed and returns its top 24 bits times 2^-24: k / 16777216, in [0, 1).
float RandomFraction();
// x when x >= 0 (so -0.0 stays -0.0), otherwise -x.
float AbsoluteValue(float x);
