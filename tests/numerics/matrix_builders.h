/*
 * Turns brace lists into matrices and vectors, counting from 1 as the element access does.
 */
#pragma once
// Small matrices and vectors written out in tests.

#include <cstdint>
#include <initializer_list>

#include "numerics/matrix.h"
#include "numerics/vector.h"

// The first row sets the column count, so the list needs at least one row and no later row may be
// longer.
inline TMatrix Rows(std::initializer_list<std::initializer_list<double>> rows) {
  TMatrix m(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()));
  int i = 1;
  for (const auto& row : rows) {
    int j = 1;
    for (double x : row) m[i][j++] = x;
    ++i;
  }
  return m;
}

inline TMatrix Diag(std::initializer_list<double> d) {
  TMatrix m(static_cast<int>(d.size()));
  int i = 1;
  for (double x : d) {
    m[i][i] = x;
    ++i;
  }
  return m;
}

inline TVector Vec(std::initializer_list<double> x, uint8_t type) {
  TVector v(static_cast<int>(x.size()), type);
  int i = 1;
  for (double e : x) v[i++] = e;
  return v;
}
