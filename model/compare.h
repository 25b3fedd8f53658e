#pragma once
// The orderings by which the constituent lists sort themselves by a column. x goes before y
// when operator() is true: names in descending order without regard to case, numbers
// ascending; TCV::Sort reverses the sorted list for the other direction.
//
// Keys: 0 name; 1 u of charge `index`; 2 pKa of charge `index`; 3 c (BGE); 4 amount (analyte,
// byte order, so L < M < S < XL); 5 uEff; 6 tMax (analyte); 7 form concentration of charge
// `index`, 0 allowed (BGE); 8 conductivity signal, 9 EMD, 10 UV value relative to BGE
// constituent `index` counted from 1 (analyte).
// Keys 1, 2, 7: constituents lacking the charge come first and are equivalent among themselves.
// A NaN sorts after every number, and NaNs are equivalent, so the order stays strict weak.
// Raises "Internal error: invalid sort parameter" for a key the class does not handle,
// "Internal error: invalid sort index" for charge 0 with keys 1 and 2, and the CheckIndex
// error for a UV position outside the analyte's uv.

#include <cmath>
#include <cstdint>

#include "model/constituent.h"
#include "numerics/errors.h"

// x < y, with NaN after every number.
inline bool NumberBefore(double x, double y) {
  if (std::isnan(x)) return false;
  if (std::isnan(y)) return true;
  return x < y;
}

// Keys 0, 1 and 2, which every constituent has.
bool ConstituentBefore(int key, int32_t index, const TConstituent& x, const TConstituent& y);

template <class T>
class TCompareC {
 public:
  TCompareC(bool flag, int key, int32_t index) : flag(flag), key(key), index(index) {}
  virtual ~TCompareC() = default;

  virtual bool operator()(const T& x, const T& y) const {
    if (key >= 0 && key <= 2) return ConstituentBefore(key, index, x, y);
    RaiseError("Internal error: invalid sort parameter");
  }

  bool flag;      // the direction given to TCV::Sort; the comparison does not read it
  int key;        // key code, table above
  int32_t index;  // the charge for keys 1, 2, 7; the BGE constituent from 1 for key 10
};

class TCompareB : public TCompareC<TConstituentB> {
 public:
  using TCompareC::TCompareC;
  // Keys 0..2, 3, 5 and 7.
  bool operator()(const TConstituentB& x, const TConstituentB& y) const override;
};

class TCompareA : public TCompareC<TConstituentA> {
 public:
  using TCompareC::TCompareC;
  // Keys 0..2, 4, 5, 6, 8, 9 and 10.
  bool operator()(const TConstituentA& x, const TConstituentA& y) const override;
};
