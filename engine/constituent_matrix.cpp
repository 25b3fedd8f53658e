/*
 * Packs a document into the constituent matrix and unpacks that matrix into the equilibrium
 * tables. Building counts the rows first, then appends each constituent through one helper and a
 * shared row counter. Reading takes two passes, because the tables must be sized from the headers
 * before the forms can be stored. A form belongs to the nearest header above it, so row order
 * matters.
 */
#include "engine/constituent_matrix.h"

#include <cmath>

#include "model/document.h"
#include "numerics/errors.h"

namespace {

// On entry and return, row is the last row written (0 at the start), so successive calls append.
void WriteConstituent(TMatrix& m, int32_t& row, const TConstituent& k, double c) {
  ++row;
  m[row][1] = 0;
  m[row][2] = c;
  m[row][3] = -k.nNeg;
  m[row][4] = k.nPos;
  for (int32_t p = 0; p < k.FormCount(); ++p) {
    ++row;
    m[row][1] = k.ChargeAt(p);
    m[row][2] = 0;
    m[row][3] = At(k.pKa, p);
    m[row][4] = At(k.u, p);
  }
}

[[noreturn]] void Malformed(const char* what) {
  RaiseError(std::string("Internal error: constituent matrix: ") + what);
}

}  // namespace

int32_t ConstituentMatrixRows(const TZWData& document) {
  int64_t rows = 0;
  for (const TConstituentB& b : document.bge.items) rows += int64_t{b.nNeg} + b.nPos + 1;
  for (const TConstituentA& a : document.analytes.items) rows += int64_t{a.nNeg} + a.nPos + 1;
  // The sum is 64-bit; one too large for int32_t reaches CheckCount as -1 instead of wrapping.
  return CheckCount(rows > INT32_MAX ? -1 : static_cast<int32_t>(rows));
}

TMatrix BuildConstituentMatrix(const TZWData& document) {
  TMatrix m(ConstituentMatrixRows(document), 4);
  int32_t row = 0;
  for (const TConstituentB& b : document.bge.items)
    WriteConstituent(m, row, b, b.c == 0 ? kZeroBGEConcentration : b.c);
  for (const TConstituentA& a : document.analytes.items) WriteConstituent(m, row, a, 0.0);
  return m;
}

void ReadConstituentMatrix(const TMatrix& matrix, TEquilibriumTables& tables,
                           std::vector<int32_t>& zeroList) {
  if (matrix.ncols < 4) Malformed("fewer than 4 columns");
  // Element 0 is a filler, so constituent numbers from 1 index these vectors directly.
  std::vector<int32_t> zMin{0}, zMax{0};
  std::vector<double> conc{0.0};
  for (int32_t row = 1; row <= matrix.nrows; ++row) {
    const double* r = matrix[row];
    if (r[1] != 0) continue;
    const long low = std::lround(r[3]), high = std::lround(r[4]);
    if (low < -4 || low > 0 || high < 0 || high > 4) Malformed("charge range");
    zMin.push_back(static_cast<int32_t>(low));
    zMax.push_back(static_cast<int32_t>(high));
    conc.push_back(r[2]);
  }
  const auto count = static_cast<int32_t>(conc.size()) - 1;
  tables.Resize(count, zMin, zMax);
  zeroList.clear();
  for (int32_t i = 1; i <= count; ++i) {
    const double c = conc[static_cast<std::size_t>(i)];
    // The exact test keeps a 1e-20 constituent out of zeroList, though its table entry becomes 0.
    if (c == 0) zeroList.push_back(i);
    tables.conc[static_cast<std::size_t>(i)] = c == kZeroBGEConcentration ? 0.0 : c;
  }

  int32_t i = 0;
  for (int32_t row = 1; row <= matrix.nrows; ++row) {
    const double* r = matrix[row];
    if (r[1] == 0) {
      ++i;
      continue;
    }
    if (i == 0) Malformed("form before the first header");
    const long z = std::lround(r[1]);
    // A column 1 value such as 0.3 is no header yet rounds to 0, hence the zero test.
    if (z == 0 || z < tables.chargeMin[i] || z > tables.chargeMax[i]) Malformed("charge");
    const auto zi = static_cast<int32_t>(z);
    // The 3 converts mol/L to mM: pKa 7 gives 1e-4.
    tables.K[i][zi] = std::pow(10.0, 3 - r[3]);
    tables.mobility[i][zi] = r[4];
  }
}
