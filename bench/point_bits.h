#pragma once
// What one evaluation of a composition writes, compared to the bit between the baseline and
// the product before a benchmark times them.

#include <cstddef>
#include <vector>

#include "../tests/support/same_bits.h"
#include "engine/settings.h"
#include "model/document.h"

inline bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (!SameBits(a[k], b[k])) return false;
  return true;
}

struct TPointBits {
  double pH, IS, kappa;
  std::vector<double> eigen, re, im;
};

inline TPointBits BitsOf(const TZWData& doc) {
  const TCalcResults& r = CalcSettings().Results();
  return {doc.pH, doc.ionicStrength, doc.conductivity, doc.eigenmobilities, r.systemEigenRe,
          r.systemEigenIm};
}

inline bool SameBits(const TPointBits& a, const TPointBits& b) {
  return SameBits(a.pH, b.pH) && SameBits(a.IS, b.IS) && SameBits(a.kappa, b.kappa) &&
         SameBits(a.eigen, b.eigen) && SameBits(a.re, b.re) && SameBits(a.im, b.im);
}
