/*
 * Implements checked 1-based access and the text form; storage has one extra slot, so index i
 * needs no shift.
 */
#include "numerics/vector.h"

#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/work.h"

TVector::TVector(int count, uint8_t vectorType) : type(vectorType), n(count) {
  if (count <= 0) RaiseNumberedError(-6, "TVector::TVector");
  // A count of 3 gives four zeros, indices 1 to 3 in use.
  data.assign(count + 1, 0.0);
}

double& TVector::operator[](int i) {
  if (i < 1 || i > n) RaiseNumberedError(-4, "TVector::operator[]");
  return data[i];
}

double TVector::operator[](int i) const {
  if (i < 1 || i > n) RaiseNumberedError(-4, "TVector::operator[]");
  return data[i];
}

double TVector::Get(int i) const {
  if (i < 1 || i > n) RaiseNumberedError(-4, "TVector::Get");
  return data[i];
}

std::string TVector::ToString(int digits) const {
  // The constructor leaves at least two elements, so storage is empty only after a move, when n
  // still holds the old count.
  if (data.empty()) return "vector unallocated;";
  std::string s = "(";
  for (int i = 1; i <= n; ++i) {
    if (i > 1) s += "; ";
    s += FloatToStr(RoundD(data[i], digits));
  }
  s += "); vector type = ";
  s += type == horizontal ? "horizontal" : "vertical";
  return s;
}
