// Eigenvalues of real non-symmetric matrices (balancing, Hessenberg reduction, Francis
// double-shift QR), the Golub-Kahan-Reinsch singular value decomposition, and eigenvectors
// as null vectors of A - lambda I.

#include <cmath>
#include <exception>
#include <vector>

#include "numerics/errors.h"
#include "numerics/matrix.h"
#include "numerics/parallel.h"
#include "numerics/work.h"

namespace {

// From this order on the eigenvectors' decompositions (one of order n per distinct eigenvalue,
// so about n^4 operations) go to the worker threads; below it a loop costs less than waking
// them.
constexpr int kParallelEigenvectorOrder = 20;

// Scratch of n + 1 doubles (1-based) that stays on the stack for the usual small orders.
class TScratch {
 public:
  explicit TScratch(int n) {
    const size_t size = static_cast<size_t>(n) + 1;
    if (size <= kLocal) {
      data = local;
    } else {
      heap.resize(size);
      data = heap.data();
    }
    for (size_t i = 0; i < size; ++i) data[i] = 0.0;
  }
  TScratch(const TScratch&) = delete;
  TScratch& operator=(const TScratch&) = delete;
  double& operator[](int i) { return data[i]; }

 private:
  static constexpr size_t kLocal = 64;
  double local[kLocal];
  std::vector<double> heap;
  double* data;
};

// Radix-2 balancing: row i is scaled by 1/f and column i by f, with f a power of 2 so that no
// rounding occurs, until no sweep reduces a row plus column norm below 0.95 of its value.
void BalanceInPlace(TMatrix& a) {
  const int n = a.nrows;
  bool changed = true;
  while (changed) {
    changed = false;
    for (int i = 1; i <= n; ++i) {
      double c = 0.0, r = 0.0;
      for (int j = 1; j <= n; ++j) {
        if (j == i) continue;
        c += Abs(a[j][i]);
        r += Abs(a[i][j]);
      }
      if (c == 0.0 || r == 0.0) continue;
      // An infinite norm would never leave the loops below; such a row is left alone.
      if (!std::isfinite(c) || !std::isfinite(r)) continue;
      double f = 1.0;
      const double s = c + r;
      while (c < r / 2.0) {
        f *= 2.0;
        c *= 4.0;
      }
      while (c > 2.0 * r) {
        f /= 2.0;
        c /= 4.0;
      }
      if (f == 0.0 || !std::isfinite(f)) continue;
      if ((c + r) / f < 0.95 * s) {
        changed = true;
        const double g = 1.0 / f;
        for (int j = 1; j <= n; ++j) a[i][j] *= g;
        for (int j = 1; j <= n; ++j) a[j][i] *= f;
      }
    }
  }
}

// Gaussian elimination similarity to upper Hessenberg form, pivoting on the largest element of
// each column below the subdiagonal.
void HessenbergInPlace(TMatrix& a) {
  const int n = a.nrows;
  for (int m = 2; m < n; ++m) {
    double x = 0.0;
    int pivot = m;
    for (int j = m; j <= n; ++j) {
      if (Abs(a[j][m - 1]) > Abs(x)) {
        x = a[j][m - 1];
        pivot = j;
      }
    }
    if (pivot != m) {
      for (int j = m - 1; j <= n; ++j) Swap(a[pivot][j], a[m][j]);
      for (int j = 1; j <= n; ++j) Swap(a[j][pivot], a[j][m]);
    }
    if (x != 0.0) {
      for (int i = m + 1; i <= n; ++i) {
        double y = a[i][m - 1];
        if (y == 0.0) continue;
        y /= x;
        a[i][m - 1] = y;
        for (int j = m; j <= n; ++j) a[i][j] -= y * a[m][j];
        for (int j = 1; j <= n; ++j) a[j][m] += y * a[j][i];
      }
    }
  }
  // The multipliers left below the subdiagonal are not part of the reduced matrix.
  for (int i = 3; i <= n; ++i)
    for (int j = 1; j <= i - 2; ++j) a[i][j] = 0.0;
}

}  // namespace

TMatrix TMatrix::Balancing(TMatrix A) {
  if (A.nrows != A.ncols) RaiseNumberedError(-6, "TMatrix>>Balancing");
  BalanceInPlace(A);
  return A;
}

TMatrix TMatrix::UHessenberg(TMatrix A) {
  if (A.nrows != A.ncols) RaiseNumberedError(-6, "TMatrix>>UHessenberg");
  HessenbergInPlace(A);
  return A;
}

bool TMatrix::QRAlgRM(TMatrix A, TVector& wr, TVector& wi) {
  A.EigenvaluesInPlace(wr, wi, false);
  return true;
}

void TMatrix::SortEigenvalues(TVector& wr, TVector& wi) {
  double* re = wr.Data();
  double* im = wi.Data();
  const int n = wr.n < wi.n ? wr.n : wi.n;
  // Descending real part; of equal real parts the greater imaginary part first.
  for (int p = 1; p <= n; ++p) {
    int choice = p;
    for (int q = p + 1; q <= n; ++q)
      if (re[q] > re[choice] || (re[q] == re[choice] && im[q] > im[choice])) choice = q;
    Swap(re[p], re[choice]);
    Swap(im[p], im[choice]);
  }
}

void TMatrix::EigenvaluesInPlace(TVector& wr, TVector& wi, bool sort) {
  TMatrix& A = *this;
  if (A.nrows != A.ncols) RaiseNumberedError(-6, "TMatrix>>QRAlgRM>>A");
  const int n = A.nrows;
  if (wr.n != n || wi.n != n) RaiseNumberedError(-6, "TMatrix>>QRAlgRM>>wr,wi");
  BalanceInPlace(A);
  HessenbergInPlace(A);
  TMatrix& a = A;
  double* re = wr.Data();
  double* im = wi.Data();

  // Scale for the negligibility of subdiagonal elements next to a zero diagonal pair.
  double anorm = 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = (i > 1 ? i - 1 : 1); j <= n; ++j) anorm += Abs(a[i][j]);

  int nn = n;
  double t = 0.0;  // accumulated exceptional shifts
  while (nn >= 1) {
    int its = 0;
    int l;
    do {
      // Smallest l such that the block l..nn is unreduced.
      for (l = nn; l >= 2; --l) {
        double s = Abs(a[l - 1][l - 1]) + Abs(a[l][l]);
        if (s == 0.0) s = anorm;
        if (Abs(a[l][l - 1]) + s == s) break;
      }
      double x = a[nn][nn];
      if (l == nn) {
        re[nn] = x + t;
        im[nn] = 0.0;
        --nn;
        continue;
      }
      double y = a[nn - 1][nn - 1];
      double w = a[nn][nn - 1] * a[nn - 1][nn];
      if (l == nn - 1) {
        // Roots of the trailing 2 x 2 block.
        const double p = 0.5 * (y - x);
        const double q = p * p + w;
        double z = std::sqrt(Abs(q));
        x += t;
        if (q >= 0.0) {
          z = p + Sign(z, p);
          re[nn - 1] = re[nn] = x + z;
          if (z != 0.0) re[nn] = x - w / z;
          im[nn - 1] = im[nn] = 0.0;
        } else {
          re[nn - 1] = re[nn] = x + p;
          im[nn - 1] = -z;
          im[nn] = z;
        }
        nn -= 2;
        continue;
      }
      if (its == 50) RaiseError("TMatrix>>QRAlgRM: TOO MANY ITERATIONS. UNABLE TO FIND ALL EIGENVALUES.");
      if (its == 10 || its == 20) {
        // Exceptional shift to break a cycle.
        t += x;
        for (int i = 1; i <= nn; ++i) a[i][i] -= x;
        const double s = Abs(a[nn][nn - 1]) + Abs(a[nn - 1][nn - 2]);
        x = y = 0.75 * s;
        w = -0.4375 * s * s;
      }
      ++its;

      // Start of the double-shift sweep: the first column of (H - k1 I)(H - k2 I), and the
      // lowest m at which two consecutive small subdiagonal elements split the bulge off.
      int m;
      double p = 0.0, q = 0.0, r = 0.0, z = 0.0;
      for (m = nn - 2; m >= l; --m) {
        z = a[m][m];
        r = x - z;
        double s = y - z;
        p = (r * s - w) / a[m + 1][m] + a[m][m + 1];
        q = a[m + 1][m + 1] - z - r - s;
        r = a[m + 2][m + 1];
        s = Abs(p) + Abs(q) + Abs(r);
        p /= s;
        q /= s;
        r /= s;
        if (m == l) break;
        const double u = Abs(a[m][m - 1]) * (Abs(q) + Abs(r));
        const double v = Abs(p) * (Abs(a[m - 1][m - 1]) + Abs(z) + Abs(a[m + 1][m + 1]));
        if (u + v == v) break;
      }
      for (int i = m + 2; i <= nn; ++i) {
        a[i][i - 2] = 0.0;
        if (i != m + 2) a[i][i - 3] = 0.0;
      }

      // Chase the bulge with 3 x 3 Householder reflections. The reflector's sign follows p
      // with p = 0 counted as positive: a zero p with q or r non-zero still needs its
      // reflection, or the sweep stops being a similarity transform.
      for (int k = m; k <= nn - 1; ++k) {
        if (k != m) {
          p = a[k][k - 1];
          q = a[k + 1][k - 1];
          r = (k != nn - 1) ? a[k + 2][k - 1] : 0.0;
          x = Abs(p) + Abs(q) + Abs(r);
          if (x != 0.0) {
            p /= x;
            q /= x;
            r /= x;
          }
        }
        const double s = Sign(std::sqrt(p * p + q * q + r * r), p);
        if (s == 0.0) continue;
        if (k == m) {
          if (l != m) a[k][k - 1] = -a[k][k - 1];
        } else {
          a[k][k - 1] = -s * x;
        }
        p += s;
        x = p / s;
        y = q / s;
        z = r / s;
        q /= p;
        r /= p;
        for (int j = k; j <= nn; ++j) {
          p = a[k][j] + q * a[k + 1][j];
          if (k != nn - 1) {
            p += r * a[k + 2][j];
            a[k + 2][j] -= p * z;
          }
          a[k + 1][j] -= p * y;
          a[k][j] -= p * x;
        }
        const int last = nn < k + 3 ? nn : k + 3;
        for (int i = l; i <= last; ++i) {
          p = x * a[i][k] + y * a[i][k + 1];
          if (k != nn - 1) {
            p += z * a[i][k + 2];
            a[i][k + 2] -= p * r;
          }
          a[i][k + 1] -= p * q;
          a[i][k] -= p;
        }
      }
    } while (l < nn - 1);
  }
  if (sort) SortEigenvalues(wr, wi);
}

bool TMatrix::SVD(TMatrix& W, TMatrix& V) {
  if (W.nrows != ncols || W.ncols != ncols || V.nrows != ncols || V.ncols != ncols ||
      policy == 2 || W.policy == 2 || V.policy == 2)
    RaiseNumberedError(-6, "TMatrix>>SVD");
  policy = 1;
  W.policy = 1;
  V.policy = 1;
  Decompose(W, V, true);
  return true;
}

// W and V never depend on the left-hand transformations, so a caller that needs only the
// right singular vectors skips U and gets the same W and V to the last bit.
void TMatrix::Decompose(TMatrix& W, TMatrix& V, bool withU) {
  const int m = nrows;
  const int n = ncols;
  TMatrix& a = *this;
  TMatrix& v = V;
  TScratch w(n), rv1(n);

  // Householder reduction to bidiagonal form: w holds the diagonal, rv1 the superdiagonal.
  double g = 0.0, scale = 0.0, anorm = 0.0;
  int l = 1;
  for (int i = 1; i <= n; ++i) {
    l = i + 1;
    rv1[i] = scale * g;
    g = 0.0;
    scale = 0.0;
    double s = 0.0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += Abs(a[k][i]);
      if (scale != 0.0) {
        for (int k = i; k <= m; ++k) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        const double f = a[i][i];
        g = -Sign(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][i] = f - g;
        for (int j = l; j <= n; ++j) {
          double sum = 0.0;
          for (int k = i; k <= m; ++k) sum += a[k][i] * a[k][j];
          const double factor = sum / h;
          for (int k = i; k <= m; ++k) a[k][j] += factor * a[k][i];
        }
        for (int k = i; k <= m; ++k) a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = 0.0;
    scale = 0.0;
    s = 0.0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += Abs(a[i][k]);
      if (scale != 0.0) {
        for (int k = l; k <= n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        const double f = a[i][l];
        g = -Sign(std::sqrt(s), f);
        const double h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
        for (int j = l; j <= m; ++j) {
          double sum = 0.0;
          for (int k = l; k <= n; ++k) sum += a[j][k] * a[i][k];
          for (int k = l; k <= n; ++k) a[j][k] += sum * rv1[k];
        }
        for (int k = l; k <= n; ++k) a[i][k] *= scale;
      }
    }
    const double size = Abs(w[i]) + Abs(rv1[i]);
    if (size > anorm) anorm = size;
  }

  // Right-hand transformations into V.
  for (int i = n; i >= 1; --i) {
    if (i < n) {
      if (g != 0.0) {
        // Two divisions rather than one avoid a possible underflow.
        for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j <= n; ++j) {
          double sum = 0.0;
          for (int k = l; k <= n; ++k) sum += a[i][k] * v[k][j];
          for (int k = l; k <= n; ++k) v[k][j] += sum * v[k][i];
        }
      }
      for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0.0;
    }
    v[i][i] = 1.0;
    g = rv1[i];
    l = i;
  }

  // Left-hand transformations into A, which becomes U.
  for (int i = (m < n ? m : n); withU && i >= 1; --i) {
    l = i + 1;
    g = w[i];
    for (int j = l; j <= n; ++j) a[i][j] = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j <= n; ++j) {
        double sum = 0.0;
        for (int k = l; k <= m; ++k) sum += a[k][i] * a[k][j];
        const double f = (sum / a[i][i]) * g;
        for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j <= m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j <= m; ++j) a[j][i] = 0.0;
    }
    a[i][i] += 1.0;
  }

  // Diagonalisation of the bidiagonal form by implicit shifted QR, one singular value at a
  // time from the bottom.
  for (int k = n; k >= 1; --k) {
    for (int its = 1; its <= 30; ++its) {
      bool cancel = true;
      int nm = 0;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        // rv1[1] is always 0; stopping at l = 1 also keeps a NaN norm inside the arrays.
        if (l == 1 || Abs(rv1[l]) + anorm == anorm) {
          cancel = false;
          break;
        }
        if (Abs(w[nm]) + anorm == anorm) break;
      }
      if (cancel) {
        // w[nm] is negligible: rotate rv1[l] away.
        double c = 0.0, s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (Abs(f) + anorm == anorm) break;
          g = w[i];
          double h = Pythag(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          for (int j = 1; withU && j <= m; ++j) {
            const double y = a[j][nm];
            const double z = a[j][i];
            a[j][nm] = y * c + z * s;
            a[j][i] = z * c - y * s;
          }
        }
      }
      double z = w[k];
      if (l == k) {
        if (z < 0.0) {
          w[k] = -z;
          for (int j = 1; j <= n; ++j) v[j][k] = -v[j][k];
        }
        break;
      }
      if (its == 30) RaiseError("TMatrix>>SVD: No convergence.");
      // Shift from the trailing 2 x 2 minor.
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      double h = rv1[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Pythag(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + Sign(g, f))) - h)) / x;
      // QR sweep by Givens rotations.
      double c = 1.0, s = 1.0;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = Pythag(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        for (int jj = 1; jj <= n; ++jj) {
          const double vx = v[jj][j];
          const double vz = v[jj][i];
          v[jj][j] = vx * c + vz * s;
          v[jj][i] = vz * c - vx * s;
        }
        z = Pythag(f, h);
        w[j] = z;
        if (z != 0.0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        for (int jj = 1; withU && jj <= m; ++jj) {
          const double ay = a[jj][j];
          const double az = a[jj][i];
          a[jj][j] = ay * c + az * s;
          a[jj][i] = az * c - ay * s;
        }
      }
      rv1[l] = 0.0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  for (int i = 1; i <= n; ++i) W[i][i] = w[i];
}

int TMatrix::MatrixES(TVector& wr, TVector& wi, TMatrix& E, int type, bool sort) const {
  if (nrows != ncols) RaiseNumberedError(-6, "TMatrix>>MatrixES");
  const int n = nrows;
  if (wr.n != n || wi.n != n || E.nrows != n || E.ncols != n)
    RaiseNumberedError(-6, "TMatrix>>SVBS");
  double* re = wr.Data();
  double* im = wi.Data();
  if (n == 1) {
    re[1] = (*this)[1][1];
    im[1] = 0.0;
    E[1][1] = 1.0;
    return 0;
  }

  QRAlgRM(*this, wr, wi);
  bool complex = false;
  for (int i = 1; i <= n; ++i)
    if (im[i] != 0.0) complex = true;
  if (complex && (type == 1 || type == 2)) return 2;

  if (sort) SortEigenvalues(wr, wi);

  // Distinct real eigenvalues and their multiplicities: equal to 1e-14 relative, or both at
  // most 1e-14 in magnitude when the group's value is 0.
  std::vector<double> value;
  std::vector<int> multiplicity;
  value.reserve(n);
  multiplicity.reserve(n);
  bool repeated = false;
  for (int i = 1; i <= n; ++i) {
    if (im[i] != 0.0) continue;
    const double lambda = re[i];
    if (value.empty()) {
      value.push_back(Abs(lambda) <= 1e-14 ? 0.0 : lambda);
      multiplicity.push_back(1);
      continue;
    }
    size_t g = 0;
    for (; g < value.size(); ++g) {
      const double v = value[g];
      if ((v != 0.0 && Abs((lambda - v) / v) < 1e-14) || (v == 0.0 && Abs(lambda) <= 1e-14))
        break;
    }
    if (g < value.size()) {
      ++multiplicity[g];
      repeated = true;
      if (type == 1) return 1;
    } else {
      value.push_back(lambda);
      multiplicity.push_back(1);
    }
  }

  // Each eigenvector is a right singular vector of A - lambda I for a (near) zero singular
  // value; a repeated eigenvalue takes as many such vectors as its multiplicity. `decompose`
  // finds the columns of V that group g contributes to E, or the code that MatrixES returns
  // at that group (1: A is a multiple of the identity, and E := V).
  struct TGroupVectors {
    int code = 0;
    std::vector<int> columns;
  };
  const auto decompose = [this, n, &value, &multiplicity](size_t g, TMatrix& M, TMatrix& W,
                                                          TMatrix& V, std::vector<char>& taken) {
    TGroupVectors found;
    M = *this;
    for (int i = 1; i <= n; ++i) M[i][i] -= value[g];
    M.Decompose(W, V, false);  // U is not needed
    double wmax, wmin;
    int jmin;
    SingularRange(W, wmax, wmin, jmin);
    if (wmax == 0.0) {
      found.code = 1;
      return found;
    }
    // Singular against the scale of A, not of A - lambda I: the eigenvalue carries an error
    // of order eps ||A||, and ||A|| <= wmax + |lambda|. Measured against wmax alone, a matrix
    // whose eigenvalues sit close together far from 0 (A = c I + B, |c| >> ||B||) is refused.
    const double reference = wmax > Abs(value[g]) ? wmax : Abs(value[g]);
    if (wmin / reference > 1e-14) {
      found.code = -5;
      return found;
    }
    const int mult = multiplicity[g];
    if (mult == 1) {
      found.columns.push_back(jmin);
      return found;
    }
    // The mult smallest singular values, ascending, ties to the lower position.
    for (int j = 1; j <= n; ++j) taken[j] = 0;
    for (int k = 0; k < mult; ++k) {
      int best = 0;
      for (int j = 1; j <= n; ++j)
        if (!taken[j] && (best == 0 || W[j][j] < W[best][best])) best = j;
      if (!(W[best][best] < 1e-9)) {
        found.code = -6;
        return found;
      }
      taken[best] = 1;
      found.columns.push_back(best);
    }
    return found;
  };

  const size_t groups = value.size();
  int c = 1;
  if (n < kParallelEigenvectorOrder || groups < 2 || ParallelThreadCount() < 2) {
    TMatrix M(*this), W(n), V(n);
    std::vector<char> taken(static_cast<size_t>(n) + 1);
    for (size_t g = 0; g < groups; ++g) {
      const TGroupVectors found = decompose(g, M, W, V, taken);
      if (found.code == 1) E = V;
      if (found.code != 0) return found.code;
      for (int col : found.columns) {
        for (int i = 1; i <= n; ++i) E[i][c] = V[i][col];
        ++c;
      }
    }
  } else {
    // The groups' decompositions are independent; each runs on its own scratch, and what they
    // found is applied in group order, so that E, the code and an exception (that of the first
    // group that raised) are those of the serial loop above.
    std::vector<TGroupVectors> found(groups);
    std::vector<std::vector<double>> vectors(groups);
    std::vector<TMatrix> wholeV(groups, TMatrix(1));
    std::vector<std::exception_ptr> errors(groups);
    ParallelFor(static_cast<int64_t>(groups), [&](int64_t index) {
      const auto g = static_cast<size_t>(index);
      try {
        TMatrix M(*this), W(n), V(n);
        std::vector<char> taken(static_cast<size_t>(n) + 1);
        found[g] = decompose(g, M, W, V, taken);
        if (found[g].code == 1) wholeV[g] = V;
        for (int col : found[g].columns)
          for (int i = 1; i <= n; ++i) vectors[g].push_back(V[i][col]);
      } catch (...) {
        errors[g] = std::current_exception();
      }
    });
    for (size_t g = 0; g < groups; ++g) {
      if (errors[g]) std::rethrow_exception(errors[g]);
      if (found[g].code == 1) E = wholeV[g];
      if (found[g].code != 0) return found[g].code;
      const std::vector<double>& v = vectors[g];
      for (size_t k = 0; k < found[g].columns.size(); ++k) {
        const double* column = v.data() + k * static_cast<size_t>(n);
        for (int i = 1; i <= n; ++i) E[i][c] = column[i - 1];
        ++c;
      }
    }
  }
  if (complex) return repeated ? 3 : 2;
  return repeated ? 1 : 0;
}
