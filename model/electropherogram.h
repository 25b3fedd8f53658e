#pragma once
// The simulated electropherogram: points (time in min, signal of the displayed kind) in
// ascending time.

#include <cstdint>
#include <vector>

#include "model/checked_access.h"

struct TXY {
  double x = 0;  // time, min
  double y = 0;  // signal
  friend bool operator==(const TXY&, const TXY&) = default;
};

struct TXYVector {
  // n points (0, 0); a negative n raises the CheckIndex error.
  explicit TXYVector(int32_t n = 0) : points(static_cast<std::size_t>(CheckCount(n))) {}

  std::vector<TXY> points;

  int32_t Count() const { return Length(points); }
  TXY& operator[](int32_t i) { return At(points, i); }
  const TXY& operator[](int32_t i) const { return At(points, i); }
};
