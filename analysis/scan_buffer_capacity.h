#pragma once
// The buffer capacity of the scans and of the buffer-capacity search: the response of the
// evaluated pH to a small addition of the last BGE constituent (a strong electrolyte).

#include <cmath>

// Added to the last BGE constituent for the buffer capacity, mM.
inline constexpr double kScanBufferCapacityStep = 0.001;

// The buffer capacity 0.001 / |pH - pH0| of the change of pH by 0.001 mM of the last BGE
// constituent, 1e100 when the pH does not move.
inline double ScanBufferCapacity(double pH0, double pH) {
  const double d = std::fabs(pH - pH0);
  return d == 0 ? 1e100 : kScanBufferCapacityStep / d;
}
