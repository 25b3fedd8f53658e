// The eigen-solver and the singular value decomposition: the documented cases, and seeded
// random matrices against Eigen3 and the invariants A v = lambda v, A = U W V^T.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <complex>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numerics/errors.h"
#include "numerics/matrix.h"
#include "support/raises.h"
#include "numerics/matrix_builders.h"

namespace {

using Complex = std::complex<double>;
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Agreement of eigenvalues with Eigen3 and size of eigenvector residuals, relative to the
// spectral radius (or the norm of A where that is larger).
constexpr double kSpectralTol = 1e-9;

Eigen::MatrixXd ToEigen(const TMatrix& m) {
  Eigen::MatrixXd e(m.nrows, m.ncols);
  for (int i = 1; i <= m.nrows; ++i)
    for (int j = 1; j <= m.ncols; ++j) e(i - 1, j - 1) = m[i][j];
  return e;
}

TMatrix FromEigen(const Eigen::MatrixXd& e) {
  TMatrix m(static_cast<int>(e.rows()), static_cast<int>(e.cols()));
  for (int i = 1; i <= m.nrows; ++i)
    for (int j = 1; j <= m.ncols; ++j) m[i][j] = e(i - 1, j - 1);
  return m;
}

std::vector<double> Values(const TVector& v) { return std::vector<double>(v.Data() + 1, v.Data() + 1 + v.n); }

// ||A x - lambda x|| / ||x|| for column `col` of E.
double Residual(const TMatrix& a, const TMatrix& e, int col, double lambda, double* norm = nullptr) {
  const Eigen::MatrixXd A = ToEigen(a);
  const Eigen::VectorXd x = ToEigen(e).col(col - 1);
  if (norm) *norm = x.norm();
  return (A * x - lambda * x).norm() / x.norm();
}

struct TEigenResult {
  int code;
  TVector wr, wi;
  TMatrix E;
};

TEigenResult Solve(const TMatrix& a, int type = 0, bool sort = true, double fill = 0.0) {
  TEigenResult r{0, TVector(a.nrows), TVector(a.nrows), TMatrix(a.nrows)};
  r.E.Fill(fill);
  r.code = a.MatrixES(r.wr, r.wi, r.E, type, sort);
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Documented cases

TEST(EigenErrors, RaiseTheNumberedErrorOfTheOperation) {
  struct Case {
    const char* name;
    std::function<void()> action;
    const char* message;
  };
  const TMatrix a23(2, 3), a2(2);
  const std::vector<Case> cases = {
      {"Balancing 2x3", [&] { (void)TMatrix::Balancing(a23); }, "TMatrix>>Balancing"},
      {"UHessenberg 2x3", [&] { (void)TMatrix::UHessenberg(a23); }, "TMatrix>>UHessenberg"},
      {"QRAlgRM 2x3",
       [&] {
         TVector wr(2), wi(2);
         TMatrix::QRAlgRM(a23, wr, wi);
       },
       "TMatrix>>QRAlgRM>>A"},
      {"QRAlgRM wr of n - 1",
       [&] {
         TVector wr(1), wi(2);
         TMatrix::QRAlgRM(a2, wr, wi);
       },
       "TMatrix>>QRAlgRM>>wr,wi"},
      {"QRAlgRM wi of n + 1",
       [&] {
         TVector wr(2), wi(3);
         TMatrix::QRAlgRM(a2, wr, wi);
       },
       "TMatrix>>QRAlgRM>>wr,wi"},
      {"SVD W of n + 1",
       [] {
         TMatrix u(2), w(3), v(2);
         u.SVD(w, v);
       },
       "TMatrix>>SVD"},
      {"SVD V of n x (n + 1)",
       [] {
         TMatrix u(2), w(2), v(2, 3);
         u.SVD(w, v);
       },
       "TMatrix>>SVD"},
      {"SVD V of policy 2",
       [] {
         TMatrix u(2), w(2), v(2);
         v.policy = 2;
         u.SVD(w, v);
       },
       "TMatrix>>SVD"},
      {"SVD A of policy 2",
       [] {
         TMatrix u(2), w(2), v(2);
         u.policy = 2;
         u.SVD(w, v);
       },
       "TMatrix>>SVD"},
      {"MatrixES 2x3",
       [&] {
         TVector wr(2), wi(2);
         TMatrix e(2);
         a23.MatrixES(wr, wi, e, 0, true);
       },
       "TMatrix>>MatrixES"},
      {"MatrixES wr of n + 1",
       [&] {
         TVector wr(3), wi(2);
         TMatrix e(2);
         a2.MatrixES(wr, wi, e, 0, true);
       },
       "TMatrix>>SVBS"},
      {"MatrixES E of n x (n + 1)",
       [&] {
         TVector wr(2), wi(2);
         TMatrix e(2, 3);
         a2.MatrixES(wr, wi, e, 0, true);
       },
       "TMatrix>>SVBS"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised(c.action), Numbered(-6, c.message)) << c.name;
}

TEST(EigenErrors, NonConvergenceRaisesInsteadOfRunningOn) {
  const TMatrix withNaN = Rows({{1, 2, 3}, {4, std::nan(""), 6}, {7, 8, 9}});
  EXPECT_EQ(Raised([&] {
              TVector wr(3), wi(3);
              TMatrix::QRAlgRM(withNaN, wr, wi);
            }),
            "TMatrix>>QRAlgRM: TOO MANY ITERATIONS. UNABLE TO FIND ALL EIGENVALUES.");
  EXPECT_EQ(Raised([&] {
              TMatrix u(withNaN), w(3), v(3);
              u.SVD(w, v);
            }),
            "TMatrix>>SVD: No convergence.");
  EXPECT_EQ(Raised([&] { (void)withNaN.Inverse(); }), "TMatrix>>SVD: No convergence.");
  // An infinite entry must not hang the balancing.
  const TMatrix withInf = Rows({{1, HUGE_VAL}, {1, 1}});
  const TMatrix balanced = TMatrix::Balancing(withInf);
  EXPECT_EQ(balanced[1][2], HUGE_VAL);
}

TEST(EigenSolver, DocumentedCases) {
  struct Case {
    const char* name;
    TMatrix a;
    int code;
    std::vector<double> wr, wi;
  };
  const double h = std::sqrt(3.0) / 2;
  const std::vector<Case> cases = {
      {"1 x 1", Rows({{5}}), 0, {5}, {0}},
      {"diag(1, 2, 3)", Diag({1, 2, 3}), 0, {3, 2, 1}, {0, 0, 0}},
      {"2 I", Diag({2, 2}), 1, {2, 2}, {0, 0}},
      {"rotation", Rows({{0, 1}, {-1, 0}}), 2, {0, 0}, {1, -1}},
      {"Jordan block", Rows({{1, 1}, {0, 1}}), -6, {1, 1}, {0, 0}},
      {"diag(3, 3, 1)", Diag({3, 3, 1}), 1, {3, 3, 1}, {0, 0, 0}},
      {"double eigenvalue with coupling", Rows({{2, 0, 1}, {0, 2, 1}, {0, 0, 3}}), 1, {3, 2, 2}, {0, 0, 0}},
      {"pair and double eigenvalue", Rows({{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}}), 3,
       {2, 2, 0, 0}, {0, 0, 1, -1}},
      // p = 0 with q, r non-zero in the first Householder step.
      {"exact zeros", Rows({{-1, 0, 1, -1}, {0, -1, 1, -1}, {0, -1, 1, 0}, {0, 0, 1, 0}}), 2,
       {1, -0.5, -0.5, -1}, {0, h, -h, 0}},
      // A value of at most 1e-14 counts as 0, and A itself is then far from singular.
      {"tiny first eigenvalue", Diag({1e-14, -0.1}), -5, {1e-14, -0.1}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.a.nrows;
    const TEigenResult r = Solve(c.a, 0, true, 7.0);
    EXPECT_EQ(r.code, c.code);
    for (int i = 1; i <= n; ++i) {
      EXPECT_LT(std::fabs(r.wr[i] - c.wr[i - 1]), 8 * kEps) << "wr(" << i << ")";
      EXPECT_LT(std::fabs(r.wi[i] - c.wi[i - 1]), 8 * kEps) << "wi(" << i << ")";
    }
    if (c.code < 0) continue;
    // One column per real eigenvalue, in order, each a unit null vector of A - lambda I;
    // the other columns keep what E held.
    int col = 1;
    for (int i = 1; i <= n; ++i) {
      if (r.wi[i] != 0) continue;
      double norm = 0;
      EXPECT_LT(Residual(c.a, r.E, col, r.wr[i], &norm), 16 * kEps) << "column " << col;
      EXPECT_NEAR(norm, 1.0, 16 * kEps);
      ++col;
    }
    for (; col <= n; ++col)
      for (int i = 1; i <= n; ++i) EXPECT_EQ(r.E[i][col], 7.0);
  }
}

TEST(EigenSolver, EigenvectorsOfTheDocumentedCases) {
  // diag(1, 2, 3): e3, e2, e1 up to sign.
  TEigenResult r = Solve(Diag({1, 2, 3}));
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(std::fabs(r.E[4 - c][c]), 1.0);
  // 2 I: E is the identity.
  r = Solve(Diag({2, 2}), 0, true, 7.0);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(r.E[i][j], i == j ? 1.0 : 0.0);
  // diag(3, 3, 1): the first two columns span e1 and e2, the third is e3.
  r = Solve(Diag({3, 3, 1}));
  EXPECT_EQ(r.E[3][1], 0.0);
  EXPECT_EQ(r.E[3][2], 0.0);
  EXPECT_NEAR(std::fabs(r.E[1][1] * r.E[2][2] - r.E[1][2] * r.E[2][1]), 1.0, 4 * kEps);
  EXPECT_EQ(std::fabs(r.E[3][3]), 1.0);
}

TEST(EigenSolver, TypesAndUnsortedOrder) {
  // type 2 stops at complex eigenvalues, type 1 also at a repeated one; E stays untouched.
  for (int type : {1, 2}) {
    const TEigenResult r = Solve(Rows({{0, 1}, {-1, 0}}), type, true, 7.0);
    EXPECT_EQ(r.code, 2) << "type " << type;
    EXPECT_EQ(r.E[1][1], 7.0);
  }
  TEigenResult r = Solve(Diag({3, 3, 1}), 1, true, 7.0);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.E[1][1], 7.0);
  r = Solve(Diag({3, 3, 1}), 2, true, 7.0);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.E[1][1], 7.0);
  // Without sorting the eigenvalues stay in the order the iteration found them.
  r = Solve(Diag({1, 2, 3}), 0, false);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(Values(r.wr), (std::vector<double>{1, 2, 3}));
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(std::fabs(r.E[c][c]), 1.0);
}

TEST(EigenSolver, QRAlgRMOfTheExactZeroMatrix) {
  // The matrix on which skipping the reflection for p = 0 gave four real eigenvalues.
  const TMatrix a = Rows({{-1, 0, 1, -1}, {0, -1, 1, -1}, {0, -1, 1, 0}, {0, 0, 1, 0}});
  TVector wr(4), wi(4);
  EXPECT_TRUE(TMatrix::QRAlgRM(a, wr, wi));
  std::vector<Complex> found;
  for (int i = 1; i <= 4; ++i) found.emplace_back(wr[i], wi[i]);
  const Complex expected[] = {{-1, 0}, {1, 0}, {-0.5, std::sqrt(3.0) / 2}, {-0.5, -std::sqrt(3.0) / 2}};
  for (const Complex& e : expected) {
    double best = HUGE_VAL;
    for (const Complex& f : found) best = std::min(best, std::abs(f - e));
    EXPECT_LT(best, 16 * kEps) << e;
  }
}

namespace {

// The off-diagonal 1-norms of column i (c) and row i (r), for i = 1..n.
std::vector<std::pair<double, double>> OffDiagonalNorms(const TMatrix& m) {
  std::vector<std::pair<double, double>> norms;
  for (int i = 1; i <= m.nrows; ++i) {
    double c = 0, r = 0;
    for (int j = 1; j <= m.ncols; ++j)
      if (j != i) {
        c += std::fabs(m[j][i]);
        r += std::fabs(m[i][j]);
      }
    norms.emplace_back(c, r);
  }
  return norms;
}

// What a finished balancing leaves: a sweep rescales row and column i by f = 2^k only while
// that lowers c + r by 5 %; with c f^2 kept within [r/2, 2r] that stops exactly when
// 3/7 <= c/r <= 7/3 for every i whose norms are not 0.
void ExpectBalanced(const TMatrix& m) {
  const double slack = 1 + 64 * kEps;
  const std::vector<std::pair<double, double>> norms = OffDiagonalNorms(m);
  for (std::size_t i = 0; i < norms.size(); ++i) {
    const auto [c, r] = norms[i];
    if (c == 0 || r == 0) continue;
    EXPECT_GT(c / r * slack, 3.0 / 7.0) << "row and column " << i + 1;
    EXPECT_LT(c / r / slack, 7.0 / 3.0) << "row and column " << i + 1;
  }
}

}  // namespace

// A well-scaled matrix made badly scaled by a diagonal similarity with powers of 2: the
// balancing must take the scaling out again, so its norm drops back to that of the original.
TEST(EigenReductions, BalancingUndoesABadDiagonalScaling) {
  const TMatrix a = Rows({{2, -1, 3, 1}, {1, 4, -2, 2}, {-3, 2, 1, 1}, {1, 1, 2, -1}});
  const std::vector<double> d = {std::ldexp(1.0, 20), std::ldexp(1.0, 7), 1, std::ldexp(1.0, -15)};
  TMatrix scaled(a);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) scaled[i][j] = d[i - 1] * a[i][j] / d[j - 1];
  auto frobenius = [](const TMatrix& m) {
    double s = 0;
    for (int i = 1; i <= m.nrows; ++i)
      for (int j = 1; j <= m.ncols; ++j) s += m[i][j] * m[i][j];
    return std::sqrt(s);
  };
  const TMatrix balanced = TMatrix::Balancing(scaled);
  ExpectBalanced(balanced);
  EXPECT_GT(frobenius(scaled), 1e8 * frobenius(a));  // the test matrix is badly scaled
  // Balancing is exact in radix 2 and leaves the ratios within [3/7, 7/3], so each entry is
  // off its original by at most a few powers of 2.
  EXPECT_LT(frobenius(balanced), 8 * frobenius(a));
}

TEST(EigenReductions, BalancingAndHessenbergAreSimilarities) {
  const TMatrix a = Rows({{1, 1e4, 0.3, 2}, {1e-4, 2, 5, 1e-3}, {4, 3e3, -1, 2}, {7, 1e-2, 3, 0}});
  const Eigen::VectorXcd reference = ToEigen(a).eigenvalues();
  auto sameSpectrum = [&](const TMatrix& b) {
    const Eigen::VectorXcd ev = ToEigen(b).eigenvalues();
    double worst = 0;
    for (int i = 0; i < ev.size(); ++i) worst = std::max(worst, (reference.array() - ev(i)).abs().minCoeff());
    return worst;
  };
  const double rho = reference.array().abs().maxCoeff();
  const TMatrix balanced = TMatrix::Balancing(a);
  EXPECT_LT(sameSpectrum(balanced), kSpectralTol * rho);
  // Row i scaled by 1/f and column i by f: the diagonal is unchanged, the scales are powers of 2.
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(balanced[i][i], a[i][i]);
    for (int j = 1; j <= 4; ++j) {
      if (a[i][j] == 0) continue;
      int e;
      EXPECT_EQ(std::frexp(balanced[i][j] / a[i][j], &e), 0.5);
    }
  }
  ExpectBalanced(balanced);
  const TMatrix hessenberg = TMatrix::UHessenberg(a);
  EXPECT_LT(sameSpectrum(hessenberg), kSpectralTol * rho);
  for (int i = 3; i <= 4; ++i)
    for (int j = 1; j <= i - 2; ++j) EXPECT_EQ(hessenberg[i][j], 0.0);
}

// ---------------------------------------------------------------------------------------------
// Random matrices against Eigen3

namespace {

enum class TKind {
  Gaussian,
  KnownSpectrum,
  Repeated,
  NearlyRepeated,
  Jordan,
  Offset,
  SystemEntries,
  SystemScaled
};

const char* KindName(TKind k) {
  switch (k) {
    case TKind::Gaussian: return "gaussian";
    case TKind::KnownSpectrum: return "known spectrum";
    case TKind::Repeated: return "repeated";
    case TKind::NearlyRepeated: return "nearly repeated";
    case TKind::Jordan: return "jordan";
    case TKind::Offset: return "offset";
    case TKind::SystemEntries: return "system entries";
    case TKind::SystemScaled: return "system scaled";
  }
  return "";
}

// S D S^-1 with S = Q1 diag(1..10) Q2 (Q1, Q2 random orthogonal, so cond(S) <= 10) and D block
// diagonal: real values on the diagonal, [[a, b], [-b, a]] blocks for the pairs a +- bi, and
// ones above the diagonal for Jordan blocks.
Eigen::MatrixXd Similar(const Eigen::MatrixXd& D, std::mt19937_64& rng) {
  const int n = static_cast<int>(D.rows());
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(1.0, 10.0);
  auto orthogonal = [&] {
    Eigen::MatrixXd G(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) G(i, j) = normal(rng);
    return Eigen::MatrixXd(Eigen::HouseholderQR<Eigen::MatrixXd>(G).householderQ());
  };
  Eigen::VectorXd sigma(n);
  for (int i = 0; i < n; ++i) sigma(i) = uniform(rng);
  const Eigen::MatrixXd S = orthogonal() * sigma.asDiagonal() * orthogonal();
  return S * D * S.inverse();
}

Eigen::MatrixXd Generate(TKind kind, int n, std::mt19937_64& rng) {
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  auto magnitude = [&] { return (uniform(rng) < 0.5 ? -1 : 1) * (0.2 + uniform(rng)); };
  Eigen::MatrixXd D = Eigen::MatrixXd::Zero(n, n);
  switch (kind) {
    case TKind::Gaussian: {
      Eigen::MatrixXd A(n, n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) A(i, j) = normal(rng);
      return A;
    }
    case TKind::KnownSpectrum: {
      // Real values spread over [-n, n] with gaps of at least 0.2 and a few complex pairs.
      for (int i = 0; i < n;) {
        const double center = 2.0 * i - n + 0.5 * uniform(rng);
        if (i + 1 < n && uniform(rng) < 0.3) {
          const double b = 0.3 + uniform(rng);
          D(i, i) = D(i + 1, i + 1) = center;
          D(i, i + 1) = b;
          D(i + 1, i) = -b;
          i += 2;
        } else {
          D(i, i) = center;
          ++i;
        }
      }
      return Similar(D, rng);
    }
    case TKind::Repeated:
    case TKind::NearlyRepeated: {
      // Clusters of two or three equal (or relatively 1e-10 apart) semisimple eigenvalues.
      for (int i = 0; i < n;) {
        const double value = magnitude() * (1 + i);
        const int size = std::min(n - i, 1 + static_cast<int>(uniform(rng) * 3));
        for (int k = 0; k < size; ++k)
          D(i + k, i + k) = value * (kind == TKind::NearlyRepeated ? 1 + 1e-10 * k : 1.0);
        i += size;
      }
      return Similar(D, rng);
    }
    case TKind::Jordan: {
      for (int i = 0; i < n; ++i) D(i, i) = magnitude() * (1 + i);
      const int at = static_cast<int>(uniform(rng) * (n - 1));
      D(at + 1, at + 1) = D(at, at);
      D(at, at + 1) = 1.0;
      return Similar(D, rng);
    }
    case TKind::Offset: {
      // Eigenvalues close together far from 0: their error is of order eps ||A||, much more
      // than eps ||A - lambda I||.
      Eigen::MatrixXd A(n, n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) A(i, j) = normal(rng) + (i == j ? 1e3 : 0.0);
      return A;
    }
    case TKind::SystemEntries: {
      // Entries of random sign spanning 1e-3 to 1e3, the diagonal of the larger magnitudes.
      Eigen::MatrixXd A(n, n);
      for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
          const double exponent = i == j ? 1 + 2 * uniform(rng) : -3 + 5 * uniform(rng);
          A(i, j) = (uniform(rng) < 0.5 ? -1 : 1) * std::pow(10.0, exponent);
        }
      return A;
    }
    case TKind::SystemScaled: {
      // Real eigenmobilities of both signs from 1e-2 to 1e2 under a diagonal scaling that
      // spreads the entries over six decades.
      for (int i = 0; i < n; ++i)
        D(i, i) = (uniform(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -2 + 4.0 * (i + uniform(rng) * 0.8) / n);
      Eigen::MatrixXd A = Similar(D, rng);
      Eigen::VectorXd scale(n);
      for (int i = 0; i < n; ++i) scale(i) = std::pow(10.0, -1.5 + 3 * uniform(rng));
      return scale.asDiagonal() * A * scale.cwiseInverse().asDiagonal();
    }
  }
  return D;
}

// Whether Eigen's eigenvalue i is at least `gap` away from every other one.
bool Separated(const Eigen::VectorXcd& ev, int i, double gap) {
  for (int j = 0; j < ev.size(); ++j)
    if (j != i && std::abs(ev(i) - ev(j)) < gap) return false;
  return true;
}

}  // namespace

TEST(EigenSolverRandom, AgreesWithEigenAndSatisfiesAvEqualsLambdaV) {
  const uint64_t seed = 0x5eed2024;
  std::printf("random matrices from seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  struct TPlan {
    TKind kind;
    int count;
  };
  const TPlan plans[] = {{TKind::Gaussian, 100},       {TKind::KnownSpectrum, 60},
                         {TKind::Repeated, 40},        {TKind::NearlyRepeated, 30},
                         {TKind::Jordan, 20},          {TKind::Offset, 40},
                         {TKind::SystemEntries, 60},
                         {TKind::SystemScaled, 60}};
  int trial = 0;
  for (const TPlan& plan : plans) {
    for (int k = 0; k < plan.count; ++k, ++trial) {
      const int minOrder = plan.kind == TKind::Jordan ? 2 : 1;
      const int n = minOrder + k % (21 - minOrder);
      const Eigen::MatrixXd Ae = Generate(plan.kind, n, rng);
      SCOPED_TRACE(std::string(KindName(plan.kind)) + " n=" + std::to_string(n) + " trial " +
                   std::to_string(trial) + " of seed " + std::to_string(seed));
      const TMatrix A = FromEigen(Ae);
      const TEigenResult r = Solve(A);
      const Eigen::VectorXcd ev = Ae.eigenvalues();
      const double rho = ev.array().abs().maxCoeff();
      const double scale = std::max(rho, Ae.norm());

      // Result code against the eigenvalues returned.
      bool complex = false;
      for (int i = 1; i <= n; ++i) complex = complex || r.wi[i] != 0;
      // A Jordan pair computed as two equal values has too few eigenvectors.
      if (plan.kind == TKind::Jordan && r.code == -6) continue;
      ASSERT_GE(r.code, 0) << "eigenvectors not found";
      EXPECT_EQ(r.code >= 2, complex);
      bool close = false;  // two real values within the grouping tolerance
      for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
          if (r.wi[i] == 0 && r.wi[j] == 0 &&
              std::fabs(r.wr[i] - r.wr[j]) <= 1e-14 * std::max(std::fabs(r.wr[i]), 1.0))
            close = true;
      if (r.code == 1 || r.code == 3) {
        EXPECT_TRUE(close);
      }
      if (plan.kind == TKind::Gaussian || plan.kind == TKind::KnownSpectrum ||
          plan.kind == TKind::Offset || plan.kind == TKind::SystemScaled) {
        EXPECT_TRUE(r.code == 0 || r.code == 2) << "code " << r.code;
      }

      // Sorted: descending real part, the positive member of a pair first.
      for (int i = 1; i < n; ++i) {
        EXPECT_GE(r.wr[i], r.wr[i + 1]);
        if (r.wr[i] == r.wr[i + 1]) {
          EXPECT_GE(r.wi[i], r.wi[i + 1]);
        }
      }

      // Eigenvalues: each well-separated one of Eigen's is matched by one of ours.
      std::vector<Complex> ours;
      for (int i = 1; i <= n; ++i) ours.emplace_back(r.wr[i], r.wi[i]);
      const bool clustered = plan.kind == TKind::Repeated || plan.kind == TKind::NearlyRepeated ||
                             plan.kind == TKind::Jordan;
      for (int i = 0; i < n; ++i) {
        if (clustered && !Separated(ev, i, 1e-3 * rho)) continue;
        double best = HUGE_VAL;
        for (const Complex& z : ours) best = std::min(best, std::abs(z - ev(i)));
        EXPECT_LT(best, kSpectralTol * rho) << "Eigen's eigenvalue " << ev(i);
      }
      // The whole spectrum through its invariants: trace and determinant.
      Complex sum = 0, product = 1;
      for (const Complex& z : ours) {
        sum += z;
        product *= z;
      }
      EXPECT_LT(std::abs(sum - Ae.trace()), kSpectralTol * n * scale);
      EXPECT_LT(std::abs(sum.imag()), kSpectralTol * n * scale);
      const double det = Ae.determinant();
      if (clustered) {
        EXPECT_LT(std::abs(product - det), kSpectralTol * n * std::fabs(det));
      }

      // Every filled column is a unit vector with A v = lambda v.
      int col = 1;
      for (int i = 1; i <= n; ++i) {
        if (r.wi[i] != 0) continue;
        double norm = 0;
        EXPECT_LT(Residual(A, r.E, col, r.wr[i], &norm), kSpectralTol * scale) << "column " << col;
        EXPECT_NEAR(norm, 1.0, 64 * kEps);
        ++col;
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Singular value decomposition

TEST(SingularValueDecomposition, ReproducesAWithOrthonormalFactors) {
  const uint64_t seed = 77;
  std::printf("random matrices from seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  for (int trial = 0; trial < 120; ++trial) {
    const int n = 1 + trial % 20;
    const int m = trial % 3 == 0 ? n + trial % 5 : n;  // some tall matrices as well
    Eigen::MatrixXd Ae(m, n);
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < n; ++j) Ae(i, j) = normal(rng) * std::pow(10.0, trial % 4 == 1 ? -3 + 6 * uniform(rng) : 0);
    if (trial % 5 == 2 && n > 2) Ae.col(n - 1) = Ae.col(0) - 2 * Ae.col(1);  // rank deficient
    SCOPED_TRACE(std::to_string(m) + " x " + std::to_string(n) + " trial " + std::to_string(trial) +
                 " of seed " + std::to_string(seed));
    TMatrix U = FromEigen(Ae), W(n), V(n);
    W.Fill(3.0);  // off-diagonal elements stay as they were
    U.policy = 0;
    EXPECT_TRUE(U.SVD(W, V));
    EXPECT_EQ(U.policy, 1);
    EXPECT_EQ(W.policy, 1);
    EXPECT_EQ(V.policy, 1);
    ASSERT_EQ(U.nrows, m);
    ASSERT_EQ(U.ncols, n);
    Eigen::VectorXd w(n);
    for (int i = 1; i <= n; ++i) {
      w(i - 1) = W[i][i];
      EXPECT_GE(W[i][i], 0.0);
      for (int j = 1; j <= n; ++j)
        if (i != j) {
          EXPECT_EQ(W[i][j], 3.0);
        }
    }
    const Eigen::MatrixXd Ue = ToEigen(U), Ve = ToEigen(V);
    const double norm = Ae.norm();
    const double tol = 16 * (m + n) * kEps;
    EXPECT_LT((Ue * w.asDiagonal() * Ve.transpose() - Ae).norm(), tol * norm);
    EXPECT_LT((Ve.transpose() * Ve - Eigen::MatrixXd::Identity(n, n)).norm(), tol);
    // Columns of U that belong to (near) zero singular values are not determined by A.
    Eigen::MatrixXd UtU = Ue.transpose() * Ue;
    for (int i = 0; i < n; ++i) {
      if (w(i) <= tol * norm) continue;
      for (int j = 0; j < n; ++j)
        if (w(j) > tol * norm) {
          EXPECT_LT(std::fabs(UtU(i, j) - (i == j ? 1 : 0)), tol);
        }
    }
    std::vector<double> ours(w.data(), w.data() + n);
    std::sort(ours.rbegin(), ours.rend());
    const Eigen::VectorXd reference = Ae.jacobiSvd().singularValues();
    for (int i = 0; i < n; ++i) EXPECT_LT(std::fabs(ours[i] - reference(i)), tol * norm);
  }
}
