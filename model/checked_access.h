#pragma once
// Element access of the model's vectors through CheckIndex, so that a bad position raises
// "Internal error: ZWData: invalid index (...)" instead of reading out of bounds.

#include <climits>
#include <cstdint>
#include <vector>

#include "numerics/global.h"

// The length of a vector as the int32 count that CheckIndex takes (INT32_MAX at most).
template <class V>
int32_t Length(const V& v) {
  return v.size() > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX
                                                        : static_cast<int32_t>(v.size());
}

template <class E>
E& At(std::vector<E>& v, int32_t index) {
  return v[static_cast<std::size_t>(CheckIndex(index, Length(v)))];
}

template <class E>
const E& At(const std::vector<E>& v, int32_t index) {
  return v[static_cast<std::size_t>(CheckIndex(index, Length(v)))];
}

// CheckIndex(n, INT32_MAX): raises for a negative count, returns n otherwise.
inline int32_t CheckCount(int32_t n) { return CheckIndex(n, INT32_MAX); }
