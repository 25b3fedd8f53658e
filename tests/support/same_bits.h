#pragma once
// Equality to the bit, as the bit-identity checks need it: -0 differs from +0, and a NaN
// equals the same NaN.

#include <cstring>

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
