#pragma once
// Per-constituent values keyed by charge, stored contiguously from the most negative to the most
// positive charge of the constituent (the neutral form included), and the polynomials in cH
// that describe the distribution over the forms, kept as coefficient arrays of the same shape.

#include <cassert>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numerics/errors.h"

class TChargeValues {
 public:
  TChargeValues() = default;
  TChargeValues(int32_t zMin, int32_t zMax, double value = 0.0) { Reset(zMin, zMax, value); }

  // Keys zMin..zMax, every value `value`; keeps the storage when it is large enough.
  void Reset(int32_t zMin, int32_t zMax, double value = 0.0) {
    low = zMin;
    high = zMax;
    values.assign(static_cast<std::size_t>(zMax - zMin + 1), value);
  }

  int32_t Min() const { return low; }
  int32_t Max() const { return high; }
  bool Has(int32_t z) const { return z >= low && z <= high; }

  double& operator[](int32_t z) {
    assert(Has(z));
    return values[static_cast<std::size_t>(z - low)];
  }
  double operator[](int32_t z) const {
    assert(Has(z));
    return values[static_cast<std::size_t>(z - low)];
  }

 private:
  int32_t low = 0;
  int32_t high = -1;
  std::vector<double> values;
};

// A polynomial sum of a_z x^z over the keys of the array. A coefficient of 0 (or NaN) is no term
// at all, as in TPolynom, so that a vanished form cannot turn 0 * inf into NaN.
inline bool PolyTermAbsent(double a) { return a == 0 || std::isnan(a); }

// Σ a_z x^z from the lowest exponent up; at x = 0 the constant term, and a term of negative
// exponent raises (-3, "TPolynom::Eval") there.
inline double PolyEval(const TChargeValues& a, double x) {
  if (x == 0) {
    double constant = 0;
    for (int32_t z = a.Min(); z <= a.Max(); ++z) {
      if (PolyTermAbsent(a[z])) continue;
      if (z < 0) RaiseNumberedError(-3, "TPolynom::Eval");
      if (z == 0) constant = a[z];
    }
    return constant;
  }
  double sum = 0;
  for (int32_t z = a.Min(); z <= a.Max(); ++z)
    if (!PolyTermAbsent(a[z])) sum += a[z] * std::pow(x, z);
  return sum;
}

// The derivative Σ (z a_z) x^(z-1), z != 0, evaluated as PolyEval of the derived terms.
inline double PolyEvalDer(const TChargeValues& a, double x) {
  if (x == 0) {
    double constant = 0;
    for (int32_t z = a.Min(); z <= a.Max(); ++z) {
      if (z == 0 || PolyTermAbsent(a[z])) continue;
      const double d = z * a[z];
      if (PolyTermAbsent(d)) continue;
      if (z - 1 < 0) RaiseNumberedError(-3, "TPolynom::Eval");
      if (z - 1 == 0) constant = d;
    }
    return constant;
  }
  double sum = 0;
  for (int32_t z = a.Min(); z <= a.Max(); ++z) {
    if (z == 0 || PolyTermAbsent(a[z])) continue;
    const double d = z * a[z];
    if (!PolyTermAbsent(d)) sum += d * std::pow(x, z - 1);
  }
  return sum;
}

// The pair that the equilibrium writes per constituent: Q(x) = c Σ z L_z x^z (no terms when
// c = 0) and P(x) = Σ L_z x^z, so that the mean charge times c is Q/P.
struct TPolyPair {
  TChargeValues Q;
  TChargeValues P;
};
