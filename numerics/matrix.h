#pragma once
// Dense 1-based matrix of doubles: the constituent, system, diffusion and eigenvector matrices
// of the calculation and the working matrices of the eigen-solver. Dimension and index
// violations raise numbered errors that name the operation.

#include <cstdint>
#include <string>
#include <vector>

#include "numerics/vector.h"

class TMatrix {
 public:
  // n x n zeros; n <= 0 raises (-6, "TMatrix::TMatrix(int)").
  explicit TMatrix(int n = 2);
  // rows x cols zeros; a dimension below 1 raises (-6, "TMatrix::TMatrix(int, int)").
  TMatrix(int rows, int cols);
  // A row vector gives a 1 x n matrix, a column vector an n x 1 matrix.
  explicit TMatrix(TVector v);
  TMatrix(const TMatrix& other);
  // The source is left without storage ("unallocated"): only assignment and destruction
  // are valid on it afterwards.
  TMatrix(TMatrix&& other) noexcept;
  ~TMatrix() = default;

  // Same dimensions: elements and policy are copied. Different dimensions: policy 2 raises
  // (-7, "TMatrix::operator=") and leaves the target unchanged; otherwise the target takes
  // the source's dimensions (policy 0 warns first), elements and policy.
  TMatrix& operator=(const TMatrix& source);
  TMatrix& operator=(TMatrix&& source);

  // New dimensions; the elements are to be written by the caller before they are read.
  // The policy stays. A dimension below 1 raises (-6, "TMatrix::SetSize").
  void SetSize(int rows, int cols);

  // Row `row`, elements [1..ncols]; unchecked.
  double* operator[](int row) { return elements.data() + static_cast<size_t>(row) * stride(); }
  const double* operator[](int row) const {
    return elements.data() + static_cast<size_t>(row) * stride();
  }

  double Get(int row, int col) const;       // (-4, "TMatrix::Get")
  TVector GetRow(int row) const;            // horizontal; (-4, "TMatrix::GetRow")
  TVector GetCol(int col) const;            // vertical; (-4, "TMatrix::GetCol")
  void SetCol(const TVector& vec, int col);  // (-4, "TMatrix::SetCol"), (-6, "TMatrix::SetCol>>vec")
  void Fill(double value);

  // In place, whatever the policy; the policy is kept.
  void Transpose();
  TMatrix Transposed() const;
  static TMatrix Identity(int n);

  // Each element as RoundD(x, digits), or 0 when |x| <= threshold, followed by "; "; rows end
  // with "\n" (rowsOnLines) or " | ", the last row with nothing. "unallocated;" without storage.
  // NaN and infinities are written as they are, so that a report shows them.
  std::string ToString(int digits, double threshold, bool rowsOnLines) const;
  // The diagonal of a square matrix in the same form, without row separators.
  std::string DiagToString(int digits, double threshold) const;

  // Inverse of a square matrix through A = U W V^T. Status: 0 well conditioned, 1 one
  // singular value in (1e-21, 1e-14] of the largest, 2 two or more in (1e-14, 1e-9],
  // 3 two or more weak with one at or below 1e-14, -5 one at or below 1e-21 (the inverse
  // is returned all the same), -3 / -4 smallest / largest singular value 0 (a copy of A is
  // returned). A non-square matrix sets -1 and raises (-6, "TMatrix>>Inverse").
  TMatrix Inverse(int& status) const;
  TMatrix Inverse() const;

  // ---- eigen-solver (eigen.cpp) ----

  // Diagonal similarity with powers of 2 that equalises row and column norms.
  static TMatrix Balancing(TMatrix A);
  // Similarity reduction to upper Hessenberg form by elimination with row pivoting; the
  // elements below the first subdiagonal are zero.
  static TMatrix UHessenberg(TMatrix A);
  // All eigenvalues of A (balanced, reduced, then Francis double-shift QR), unsorted, into wr
  // and wi (length n); a conjugate pair takes two consecutive positions. More than 50
  // iterations for one eigenvalue raise.
  static bool QRAlgRM(TMatrix A, TVector& wr, TVector& wi);
  // QRAlgRM on this matrix itself, which is left as scratch, then sorted as MatrixES sorts
  // when `sort`. Allocates nothing: the scans evaluate one order thousands of times.
  void EigenvaluesInPlace(TVector& wr, TVector& wi, bool sort);
  // Descending real part, of equal real parts the greater imaginary part first.
  static void SortEigenvalues(TVector& wr, TVector& wi);
  // Decomposes this m x n matrix in place into U (m x n), the singular values on the diagonal
  // of W (n x n, off-diagonal elements untouched) and V (n x n) with A = U W V^T. The singular
  // values are non-negative and unsorted. Sets the three policies to 1.
  bool SVD(TMatrix& W, TMatrix& V);
  // Eigenvalues into wr, wi (sorted by descending real part when `sort`, the member of a pair
  // with positive imaginary part first) and one eigenvector per real eigenvalue, counted with
  // multiplicity, into the columns of E from column 1 on. Result: 0 real and distinct,
  // 1 a real eigenvalue repeated, 2 complex present, 3 both, -5 A - lambda I not singular for
  // some real lambda (smallest singular value above 1e-14 of the larger of its largest one and
  // |lambda|), -6 a repeated eigenvalue without a full set of eigenvectors.
  // type 1 returns 2 (complex) or 1 (repeated) as soon as it sees them, type 2 returns 2 for
  // complex eigenvalues, both before any eigenvector is computed.
  int MatrixES(TVector& wr, TVector& wi, TMatrix& E, int type, bool sort) const;

  int32_t nrows = 0;
  int32_t ncols = 0;
  // Assignment policy: 0 resize with a warning, 1 resize silently, 2 never resize.
  int32_t policy = 1;

 private:
  size_t stride() const { return static_cast<size_t>(ncols) + 1; }
  void Allocate(int rows, int cols);
  // The largest and smallest diagonal element of W and the first position of the smallest,
  // both searches starting at the first singular value.
  static void SingularRange(const TMatrix& W, double& wmax, double& wmin, int& jmin);
  // The decomposition behind SVD, without its checks; withU false leaves this matrix as
  // scratch and computes only W and V.
  void Decompose(TMatrix& W, TMatrix& V, bool withU);

  // (nrows + 1) x (ncols + 1), row 0 and element 0 of each row unused.
  std::vector<double> elements;
};

TMatrix operator*(TMatrix left, TMatrix right);
// left * right into `product` (neither operand), which takes the dimensions with its policy
// kept; no allocation when its storage suffices.
void MultiplyInto(const TMatrix& left, const TMatrix& right, TMatrix& product);
// M v for a column vector v of M's column count. An (n, 1) matrix times a row vector of n is
// not supported: it warns and gives their inner product as a column vector of one element.
TVector operator*(TMatrix m, TVector v);
TMatrix operator*(double x, TMatrix m);
TMatrix operator*(TMatrix m, double x);
TMatrix operator+(TMatrix left, TMatrix right);
TMatrix operator-(TMatrix left, TMatrix right);
TMatrix operator/(TMatrix m, double x);
