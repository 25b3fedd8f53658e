/*
 * Stores, copies, prints, combines and inverts dense matrices indexed from 1. Constructors and
 * SetSize check the dimensions and leave the storage to Allocate, while assignment asks the
 * target's policy before it changes them. The arithmetic operators take their operands by value,
 * and several of them turn that copy into the result. Inverse decomposes a copy with SVD, judges
 * the singular values and multiplies the factors together again. Code after a RaiseNumberedError
 * call relies on that call not returning.
 */
#include "numerics/matrix.h"

#include <cmath>
#include <utility>

#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/work.h"

void TMatrix::Allocate(int rows, int cols) {
  nrows = rows;
  ncols = cols;
  // The spare row and column let indices start at 1: a 2 x 3 matrix holds 3 * 4 = 12 elements, and
  // [2][3] is number 2 * 4 + 3 = 11, the last one. The casts make the product a size_t
  // calculation, which int could overflow. Earlier contents are lost.
  elements.assign((static_cast<size_t>(rows) + 1) * (static_cast<size_t>(cols) + 1), 0.0);
}

TMatrix::TMatrix(int n) {
  if (n <= 0) RaiseNumberedError(-6, "TMatrix::TMatrix(int)");
  Allocate(n, n);
}

TMatrix::TMatrix(int rows, int cols) {
  if (rows < 1 || cols < 1) RaiseNumberedError(-6, "TMatrix::TMatrix(int, int)");
  Allocate(rows, cols);
}

TMatrix::TMatrix(TVector v) {
  const int n = v.n;
  const double* x = v.Data();
  if (v.type == TVector::horizontal) {
    Allocate(1, n);
    for (int j = 1; j <= n; ++j) (*this)[1][j] = x[j];
  } else {
    Allocate(n, 1);
    for (int i = 1; i <= n; ++i) (*this)[i][1] = x[i];
  }
}

TMatrix::TMatrix(const TMatrix& other)
    : nrows(other.nrows), ncols(other.ncols), policy(other.policy), elements(other.elements) {}

TMatrix::TMatrix(TMatrix&& other) noexcept
    : nrows(other.nrows), ncols(other.ncols), policy(other.policy),
      elements(std::move(other.elements)) {
  // The dimensions drop to 0 together with the storage, so loops over the source run zero times
  // and ToString reports it as unallocated.
  other.nrows = 0;
  other.ncols = 0;
  other.elements.clear();
}

TMatrix& TMatrix::operator=(const TMatrix& source) {
  if (this == &source) return *this;
  if (nrows == source.nrows && ncols == source.ncols) {
    elements = source.elements;  // same size: no reallocation
    // The target's own policy lasts until the first successful assignment. A policy 2 matrix that
    // receives a sum of the same size takes over policy 1 and can be resized from then on.
    policy = source.policy;
    return *this;
  }
  if (policy == 2) RaiseNumberedError(-7, "TMatrix::operator=");
  // Read now because the target's policy is overwritten before the warning, which is issued once
  // storage and dimensions agree again.
  const bool warn = policy == 0;
  elements = source.elements;
  nrows = source.nrows;
  ncols = source.ncols;
  policy = source.policy;
  if (warn) WarningMessage("ASSIGNMENT OPERATION CHANGED TARGET MATRIX DIMENSIONS");
  return *this;
}

// Swaps instead of copying, so the source ends up with the target's former elements and dimensions
// and keeps its own policy. It cannot be noexcept, since policy 2 raises on a change of size.
TMatrix& TMatrix::operator=(TMatrix&& source) {
  if (this == &source) return *this;
  if (nrows != source.nrows || ncols != source.ncols) {
    if (policy == 2) RaiseNumberedError(-7, "TMatrix::operator=");
    const bool warn = policy == 0;
    elements.swap(source.elements);
    std::swap(nrows, source.nrows);
    std::swap(ncols, source.ncols);
    policy = source.policy;
    if (warn) WarningMessage("ASSIGNMENT OPERATION CHANGED TARGET MATRIX DIMENSIONS");
    return *this;
  }
  elements.swap(source.elements);
  policy = source.policy;
  return *this;
}

// Works whatever the policy, even 2, and sets the elements to zero.
void TMatrix::SetSize(int rows, int cols) {
  if (rows < 1 || cols < 1) RaiseNumberedError(-6, "TMatrix::SetSize");
  Allocate(rows, cols);
}

double TMatrix::Get(int row, int col) const {
  // The check matters for columns too: in a 2 x 3 matrix the unchecked [1][4] is element 1 * 4 + 4
  // = 8, which is the unused [2][0] of the next row.
  if (row < 1 || row > nrows || col < 1 || col > ncols) RaiseNumberedError(-4, "TMatrix::Get");
  return (*this)[row][col];
}

TVector TMatrix::GetRow(int row) const {
  if (row < 1 || row > nrows) RaiseNumberedError(-4, "TMatrix::GetRow");
  TVector v(ncols, TVector::horizontal);
  double* x = v.Data();
  const double* a = (*this)[row];
  for (int j = 1; j <= ncols; ++j) x[j] = a[j];
  return v;
}

TVector TMatrix::GetCol(int col) const {
  if (col < 1 || col > ncols) RaiseNumberedError(-4, "TMatrix::GetCol");
  TVector v(nrows, TVector::vertical);
  double* x = v.Data();
  for (int i = 1; i <= nrows; ++i) x[i] = (*this)[i][col];
  return v;
}

void TMatrix::SetCol(const TVector& vec, int col) {
  if (col < 1 || col > ncols) RaiseNumberedError(-4, "TMatrix::SetCol");
  // Length is checked but orientation is not, so a row vector of nrows elements is accepted as
  // well.
  if (vec.n != nrows) RaiseNumberedError(-6, "TMatrix::SetCol>>vec");
  const double* x = vec.Data();
  for (int i = 1; i <= nrows; ++i) (*this)[i][col] = x[i];
}

void TMatrix::Fill(double value) {
  for (int i = 1; i <= nrows; ++i) {
    double* a = (*this)[i];
    for (int j = 1; j <= ncols; ++j) a[j] = value;
  }
}

void TMatrix::Transpose() {
  const int32_t kept = policy;
  TMatrix t = Transposed();
  // Swapping bypasses the assignment operators, which would warn or raise for a non-square matrix
  // under policy 0 or 2.
  elements.swap(t.elements);
  std::swap(nrows, t.nrows);
  std::swap(ncols, t.ncols);
  policy = kept;
}

TMatrix TMatrix::Transposed() const {
  TMatrix t(ncols, nrows);
  for (int i = 1; i <= nrows; ++i) {
    const double* a = (*this)[i];
    for (int j = 1; j <= ncols; ++j) t[j][i] = a[j];
  }
  t.policy = policy;
  return t;
}

TMatrix TMatrix::Identity(int n) {
  TMatrix id(n);
  for (int i = 1; i <= n; ++i) id[i][i] = 1.0;
  return id;
}

namespace {

std::string ElementText(double x, int digits, double threshold) {
  // Without this exit a NaN would be printed as 0, because NaN > threshold is false.
  if (!std::isfinite(x)) return FloatToStr(x) + "; ";
  return FloatToStr(Abs(x) > threshold ? RoundD(x, digits) : 0.0) + "; ";
}

}  // namespace

std::string TMatrix::ToString(int digits, double threshold, bool rowsOnLines) const {
  if (elements.empty()) return "unallocated;";
  std::string text;
  for (int i = 1; i <= nrows; ++i) {
    const double* a = (*this)[i];
    for (int j = 1; j <= ncols; ++j) text += ElementText(a[j], digits, threshold);
    // The separator follows the "; " of the last element, so a 2 x 2 matrix on one line reads "1;
    // 2;  | 3; 4; ".
    if (i < nrows) text += rowsOnLines ? "\n" : " | ";
  }
  return text;
}

std::string TMatrix::DiagToString(int digits, double threshold) const {
  if (elements.empty()) return "unallocated;";
  std::string text;
  const int n = nrows < ncols ? nrows : ncols;
  for (int i = 1; i <= n; ++i) text += ElementText((*this)[i][i], digits, threshold);
  return text;
}

void MultiplyInto(const TMatrix& left, const TMatrix& right, TMatrix& product) {
  if (left.ncols != right.nrows) RaiseNumberedError(-6, "TMatrix>>operator*");
  const int n = left.ncols;
  // This zeroes product before the operands are read, which is why product must be neither of
  // them.
  product.SetSize(left.nrows, right.ncols);
  for (int i = 1; i <= left.nrows; ++i) {
    const double* a = left[i];
    double* p = product[i];
    for (int j = 1; j <= right.ncols; ++j) {
      double s = 0.0;
      for (int k = 1; k <= n; ++k) s += a[k] * right[k][j];
      p[j] = s;
    }
  }
}

TMatrix operator*(TMatrix left, TMatrix right) {
  // The 1 x 1 size merely satisfies the constructor; MultiplyInto sets the real one.
  TMatrix product(1, 1);
  MultiplyInto(left, right, product);
  return product;
}

TVector operator*(TMatrix m, TVector v) {
  const double* x = v.Data();
  // Must come before the general checks, which would refuse this case because the matrix has one
  // column and v has n elements. For n = 1 the row orientation alone leads here. The column (2, 3)
  // with the row (4, 5) gives 2 * 4 + 3 * 5 = 23.
  if (v.n == m.nrows && m.ncols == 1 && v.type == TVector::horizontal) {
    WarningMessage(
        "FUNCTION DO NOT SUPPORT MULTUPLICATION \nMATRIX (n, 1) * VECTOR(1, n). CONVERT VECTOR "
        "INTO MATRIX. Return: vector(1, 1)");
    TVector r(1, TVector::vertical);
    double s = 0.0;
    for (int i = 1; i <= m.nrows; ++i) s += x[i] * m[i][1];
    r.Data()[1] = s;
    return r;
  }
  if (v.n != m.ncols) RaiseNumberedError(-6, "TMatrix>>operator*(TMatrix, TVector)");
  if (v.type != TVector::vertical)
    RaiseNumberedError(-6, "TMatrix>>operator*(TMatrix, TVector)>>TVector::type");
  TVector r(m.nrows, TVector::vertical);
  double* y = r.Data();
  for (int i = 1; i <= m.nrows; ++i) {
    const double* a = m[i];
    double s = 0.0;
    for (int j = 1; j <= m.ncols; ++j) s += x[j] * a[j];
    y[i] = s;
  }
  return r;
}

TMatrix operator*(double x, TMatrix m) {
  for (int i = 1; i <= m.nrows; ++i) {
    double* a = m[i];
    for (int j = 1; j <= m.ncols; ++j) a[j] = x * a[j];
  }
  m.policy = 1;  // a new matrix, whatever the operand's policy
  return m;
}

// The move passes the parameter's storage on, which saves a second copy of the elements.
TMatrix operator*(TMatrix m, double x) { return x * std::move(m); }

// left is already a private copy, so the sum is built in it and the caller's matrix stays
// unchanged.
TMatrix operator+(TMatrix left, TMatrix right) {
  if (left.nrows != right.nrows || left.ncols != right.ncols)
    RaiseNumberedError(-6, "TMatrix>>operator+");
  for (int i = 1; i <= left.nrows; ++i) {
    double* a = left[i];
    const double* b = right[i];
    for (int j = 1; j <= left.ncols; ++j) a[j] += b[j];
  }
  left.policy = 1;
  return left;
}

TMatrix operator-(TMatrix left, TMatrix right) {
  if (left.nrows != right.nrows || left.ncols != right.ncols)
    RaiseNumberedError(-6, "TMatrix>>operator-");
  for (int i = 1; i <= left.nrows; ++i) {
    double* a = left[i];
    const double* b = right[i];
    for (int j = 1; j <= left.ncols; ++j) a[j] -= b[j];
  }
  left.policy = 1;
  return left;
}

TMatrix operator/(TMatrix m, double x) {
  // NaN needs its own test because it does not compare equal to 0. An infinite divisor passes and
  // turns finite elements into zeros.
  if (x == 0.0 || std::isnan(x)) RaiseNumberedError(-3, "TMatrix>>operator/");
  for (int i = 1; i <= m.nrows; ++i) {
    double* a = m[i];
    for (int j = 1; j <= m.ncols; ++j) a[j] = a[j] / x;
  }
  m.policy = 1;
  return m;
}

void TMatrix::SingularRange(const TMatrix& W, double& wmax, double& wmin, int& jmin) {
  wmax = W[1][1];
  wmin = W[1][1];
  jmin = 1;
  for (int j = 2; j <= W.nrows; ++j) {
    const double w = W[j][j];
    if (w > wmax) {
      wmax = w;
    } else if (w < wmin) {
      wmin = w;
      jmin = j;
    }
  }
}

TMatrix TMatrix::Inverse(int& status) const {
  if (nrows != ncols) {
    // Set before the error is raised, so a caller that catches it can still read the status.
    status = -1;
    RaiseNumberedError(-6, "TMatrix>>Inverse");
  }
  const int n = nrows;
  // SVD overwrites the matrix it is called on with U, so it works on a copy.
  TMatrix U(*this);
  TMatrix W(n), V(n);
  U.SVD(W, V);
  double wmax, wmin;
  int jmin;
  SingularRange(W, wmax, wmin, jmin);
  // Tested before wmin because a zero matrix has both at 0, and wmax is the divisor of the ratios
  // below.
  if (wmax == 0.0) {
    status = -4;
    return *this;
  }
  if (wmin == 0.0) {
    status = -3;
    return *this;
  }
  // Weak singular values are kept (no truncation); the status only reports them.
  status = 0;
  int weak = 0;
  for (int j = 1; j <= n; ++j) {
    // The ratio is taken before this element is replaced by its reciprocal; wmax is a separate
    // copy and stays valid.
    const double r = W[j][j] / wmax;
    if (r > 1e-9) {
    } else if (r > 1e-14) {
      ++weak;
    } else if (r > 1e-21) {
      ++weak;
      if (status == 0) status = 1;
    } else {
      status = -5;
    }
    W[j][j] = 1.0 / W[j][j];
  }
  // One ratio between 1e-14 and 1e-9 leaves the status at 0. Ratios 1, 1e-10 and 1e-11 give 2,
  // while 1, 1e-10 and 1e-15 give 3. A -5 is kept whatever else was counted.
  if (status != -5 && weak > 1) status = status == 1 ? 3 : 2;
  // (V W^-1) U^T
  TMatrix result(n);
  for (int i = 1; i <= n; ++i) {
    const double* v = V[i];
    double* r = result[i];
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      // W already holds the reciprocals here, and U[j][k] with j as the row reads U transposed
      // without building it.
      for (int k = 1; k <= n; ++k) s += (v[k] * W[k][k]) * U[j][k];
      r[j] = s;
    }
  }
  return result;
}

// Drops the status; a caller that must tell an inverse from the copy returned for a singular
// matrix needs the other overload.
TMatrix TMatrix::Inverse() const {
  int status;
  return Inverse(status);
}
