/*
 * Ordering rules for sorting constituents by a chosen column. The key selects the quantity, and
 * the index refines it where a column exists per charge or per BGE constituent. Both comparers
 * pass keys 0 to 2 to TCompareC and add the keys of their own table; a key that belongs to the
 * other table raises an error.
 */
#include "model/compare.h"

#include <climits>

#include "model/checked_access.h"
#include "model/names.h"

namespace {

[[noreturn]] void InvalidSortParameter() { RaiseError("Internal error: invalid sort parameter"); }

// Constituents lacking charge z come first; among those that have it, valueOf decides.
template <class T, class F>
bool ChargeRuleBefore(const T& x, const T& y, int32_t z, F valueOf) {
  // Testing y first also settles the case where both lack the charge: neither comes before the
  // other, as a sort requires. valueOf runs only when both have it.
  if (!y.HasCharge(z)) return false;
  if (!x.HasCharge(z)) return true;
  return NumberBefore(valueOf(x), valueOf(y));
}

}  // namespace

bool ConstituentBefore(int key, int32_t index, const TConstituent& x, const TConstituent& y) {
  switch (key) {
    case 0:
      return CompareNamesIgnoringCase(x.name, y.name) > 0;
    case 1:
    case 2:
      // The neutral form has no mobility or pKa, so charge 0 is refused here.
      if (index == 0) RaiseError("Internal error: invalid sort index");
      if (key == 1)
        return ChargeRuleBefore(x, y, index,
                                [index](const TConstituent& k) { return k.UOf(index); });
      return ChargeRuleBefore(x, y, index,
                              [index](const TConstituent& k) { return k.PKaOf(index); });
    default:
      InvalidSortParameter();
  }
}

bool TCompareB::operator()(const TConstituentB& x, const TConstituentB& y) const {
  switch (key) {
    case 0:
    case 1:
    case 2:
      return TCompareC::operator()(x, y);
    case 3:
      return NumberBefore(x.c, y.c);
    case 5:
      return NumberBefore(x.uEff, y.uEff);
    case 7: {
      // Charge 0 is allowed for this key, since the neutral form does have a concentration.
      const int32_t z = index;
      return ChargeRuleBefore(x, y, z, [z](const TConstituentB& k) { return k.CFormOf(z); });
    }
    default:
      InvalidSortParameter();
  }
}

bool TCompareA::operator()(const TConstituentA& x, const TConstituentA& y) const {
  switch (key) {
    case 0:
    case 1:
    case 2:
      return TCompareC::operator()(x, y);
    case 4:
      return x.amount < y.amount;  // std::string compares bytes as unsigned: ordinal order
    case 5:
      return NumberBefore(x.uEff, y.uEff);
    case 6:
      return NumberBefore(x.tMax, y.tMax);
    case 8:
      return NumberBefore(x.condSignal, y.condSignal);
    case 9:
      return NumberBefore(x.emd, y.emd);
    case 10: {
      // index counts BGE constituents from 1 (INT32_MIN stays out of range without overflow).
      const int32_t position = index == INT32_MIN ? INT32_MIN : index - 1;
      // Index 1 reads uv[0]; index 0 becomes -1, which At rejects with an error.
      return NumberBefore(At(x.uv, position), At(y.uv, position));
    }
    default:
      InvalidSortParameter();
  }
}
