// TMatrix: construction, assignment policies, arithmetic, access, text and the inverse.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numerics/errors.h"
#include "numerics/matrix.h"
#include "support/recorders.h"
#include "support/raises.h"
#include "numerics/matrix_builders.h"

namespace {

// Rounding unit from which the tolerances of the inverse tests are built.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// Largest elementwise difference; NaN anywhere gives NaN.
double MaxDiff(const TMatrix& a, const TMatrix& b) {
  // Infinity fails every comparison with a finite bound, and returning here keeps the loops from
  // indexing past the smaller matrix.
  if (a.nrows != b.nrows || a.ncols != b.ncols) return std::numeric_limits<double>::infinity();
  double d = 0;
  for (int i = 1; i <= a.nrows; ++i)
    for (int j = 1; j <= a.ncols; ++j) {
      const double e = std::fabs(a[i][j] - b[i][j]);
      // std::max(d, e) would keep d when e is NaN and so hide it, hence the early return.
      if (std::isnan(e)) return e;
      d = std::max(d, e);
    }
  return d;
}

}  // namespace

// Each action breaks one precondition, and the raised text must match both the code and the
// operation name. In this table -6 stands for dimensions or vector shapes that do not fit, -4 for
// an index out of range and -3 for a divisor of zero or NaN.
TEST(MatrixErrors, RaiseTheNumberedErrorOfTheOperation) {
  struct Case {
    const char* name;
    std::function<void()> action;
    int code;
    const char* operation;
  };
  const TMatrix a23(2, 3), a22(2), a31(3, 1);
  // The vector products separate length from orientation: a 2x3 matrix needs a column vector of 3,
  // so a column of 2 fails on length and a row vector of 3 on its type. A 3x1 matrix refuses a
  // column of 3 because it has only one column.
  const std::vector<Case> cases = {
      {"square of order 0", [] { TMatrix m(0); }, -6, "TMatrix::TMatrix(int)"},
      {"square of order -1", [] { TMatrix m(-1); }, -6, "TMatrix::TMatrix(int)"},
      {"3 x 0", [] { TMatrix m(3, 0); }, -6, "TMatrix::TMatrix(int, int)"},
      {"0 x 3", [] { TMatrix m(0, 3); }, -6, "TMatrix::TMatrix(int, int)"},
      {"2x3 * 2x3", [&] { (void)(a23 * a23); }, -6, "TMatrix>>operator*"},
      {"2x3 + 2x2", [&] { (void)(a23 + a22); }, -6, "TMatrix>>operator+"},
      {"2x3 - 2x2", [&] { (void)(a23 - a22); }, -6, "TMatrix>>operator-"},
      {"divide by 0", [&] { (void)(a22 / 0.0); }, -3, "TMatrix>>operator/"},
      {"divide by NaN", [&] { (void)(a22 / std::nan("")); }, -3, "TMatrix>>operator/"},
      {"Get row 0", [&] { (void)a22.Get(0, 1); }, -4, "TMatrix::Get"},
      {"Get column 3", [&] { (void)a22.Get(1, 3); }, -4, "TMatrix::Get"},
      {"GetRow 3", [&] { (void)a22.GetRow(3); }, -4, "TMatrix::GetRow"},
      {"GetCol 0", [&] { (void)a22.GetCol(0); }, -4, "TMatrix::GetCol"},
      {"SetCol 3", [] { TMatrix m(2); m.SetCol(TVector(2), 3); }, -4, "TMatrix::SetCol"},
      {"SetCol length", [] { TMatrix m(2); m.SetCol(TVector(3), 1); }, -6, "TMatrix::SetCol>>vec"},
      {"2x3 * vector(2)", [&] { (void)(a23 * TVector(2)); }, -6,
       "TMatrix>>operator*(TMatrix, TVector)"},
      {"2x3 * row vector(3)", [&] { (void)(a23 * TVector(3, TVector::horizontal)); }, -6,
       "TMatrix>>operator*(TMatrix, TVector)>>TVector::type"},
      {"3x1 * column vector(3)", [&] { (void)(a31 * TVector(3)); }, -6,
       "TMatrix>>operator*(TMatrix, TVector)"},
      {"SetSize 0 x 2", [] { TMatrix m(2); m.SetSize(0, 2); }, -6, "TMatrix::SetSize"},
  };
  for (const Case& c : cases) EXPECT_EQ(Raised(c.action), Numbered(c.code, c.operation)) << c.name;
}

TEST(MatrixConstruction, ZerosWithPolicyOneAndVectorShapes) {
  TMatrix byDefault;
  EXPECT_EQ(byDefault.nrows, 2);
  EXPECT_EQ(byDefault.ncols, 2);
  EXPECT_EQ(byDefault.policy, 1);
  EXPECT_EQ(MaxDiff(byDefault, Rows({{0, 0}, {0, 0}})), 0.0);
  EXPECT_EQ(MaxDiff(TMatrix(2, 3), Rows({{0, 0, 0}, {0, 0, 0}})), 0.0);

  // A horizontal vector becomes one row and a vertical one becomes one column; the element order
  // stays the same.
  const TMatrix row(Vec({1, 2, 3}, TVector::horizontal));
  EXPECT_EQ(MaxDiff(row, Rows({{1, 2, 3}})), 0.0);
  const TMatrix column(Vec({1, 2, 3}, TVector::vertical));
  EXPECT_EQ(MaxDiff(column, Rows({{1}, {2}, {3}})), 0.0);

  TMatrix source = Rows({{1, 2}, {3, 4}});
  source.policy = 2;
  const TMatrix copy(source);
  EXPECT_EQ(copy.policy, 2);
  source[1][1] = 9;
  EXPECT_EQ(copy[1][1], 1) << "a copy shares no storage";

  // Resizing is an explicit request, so it goes through even under policy 2 and leaves the policy
  // as it was.
  TMatrix sized(2);
  sized.policy = 2;
  sized.SetSize(3, 4);
  EXPECT_EQ(sized.nrows, 3);
  EXPECT_EQ(sized.ncols, 4);
  EXPECT_EQ(sized.policy, 2);
}

// When the dimensions differ, a target of policy 1 takes the new shape silently, policy 0 takes it
// with a warning, and policy 2 raises and stays unchanged. A successful assignment also brings the
// source's policy, which is why the policy 0 rows end with 1. Copying and moving must behave
// alike.
TEST(MatrixAssignment, FollowsThePolicyOfTheTarget) {
  struct Case {
    int targetPolicy;
    bool fromTemporary;
    int rows;        // dimension after the assignment
    int policy;      // policy after the assignment
    bool warned;
    bool raises;
  };
  const Case cases[] = {
      {1, false, 3, 1, false, false}, {1, true, 3, 1, false, false},
      {0, false, 3, 1, true, false},  {0, true, 3, 1, true, false},
      {2, false, 2, 2, false, true},  {2, true, 2, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("policy " + std::to_string(c.targetPolicy) + (c.fromTemporary ? " moved" : " copied"));
    TRecordingMessages messages;
    TMatrix target = Rows({{1, 2}, {3, 4}});
    target.policy = c.targetPolicy;
    TMatrix source = Rows({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Raised catches the error, so the state of the target can still be examined after a refused
    // assignment.
    std::string raised = Raised([&] {
      if (c.fromTemporary)
        target = std::move(source);
      else
        target = source;
    });
    EXPECT_EQ(raised, c.raises ? Numbered(-7, "TMatrix::operator=") : "(nothing raised)");
    EXPECT_EQ(target.nrows, c.rows);
    EXPECT_EQ(target.ncols, c.rows);
    EXPECT_EQ(target.policy, c.policy);
    // The middle element tells the outcomes apart: it is 5 in the source and 4 in the old target.
    EXPECT_EQ(target[2][2], c.rows == 3 ? 5 : 4) << "elements copied, or left unchanged";
    ASSERT_EQ(messages.boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Warning);
      EXPECT_EQ(messages.boxes[0].caption, "Warning");
      EXPECT_EQ(messages.boxes[0].text, "ASSIGNMENT OPERATION CHANGED TARGET MATRIX DIMENSIONS");
    }
  }
  // Same dimensions: never refused, and the source's policy comes along.
  TMatrix fixed(2);
  // The assignment replaces this 2 with the temporary's 1, so the target no longer refuses a
  // change of shape afterwards.
  fixed.policy = 2;
  fixed = Rows({{5, 6}, {7, 8}});
  EXPECT_EQ(fixed.policy, 1);
  EXPECT_EQ(fixed[2][1], 7);
}

TEST(MatrixArithmetic, ProductsSumsAndScalars) {
  const TMatrix a = Rows({{1, 2, 3}, {4, 5, 6}});
  const TMatrix b = Rows({{7, 8}, {9, 10}, {11, 12}});
  // The first element is 1*7 + 2*9 + 3*11 = 58. Small integers are exact in double, so a
  // difference of 0 can be demanded.
  EXPECT_EQ(MaxDiff(a * b, Rows({{58, 64}, {139, 154}})), 0.0);
  EXPECT_EQ(MaxDiff(a + a, Rows({{2, 4, 6}, {8, 10, 12}})), 0.0);
  EXPECT_EQ(MaxDiff(a - a, TMatrix(2, 3)), 0.0);
  EXPECT_EQ(MaxDiff(2.0 * a, a + a), 0.0);
  EXPECT_EQ(MaxDiff(a * 2.0, a + a), 0.0);
  EXPECT_EQ(MaxDiff((a + a) / 2.0, a), 0.0);
  // Results are new matrices of policy 1, whatever the operands' policies.
  TMatrix fixed = a;
  fixed.policy = 2;
  for (const TMatrix& r : {fixed + a, fixed - a, 2.0 * fixed, fixed * 2.0, fixed / 2.0, fixed * b})
    EXPECT_EQ(r.policy, 1);
  // The sum runs from k = 1 upward: (1 + 1e16) rounds to 1e16 before -1e16 cancels it.
  EXPECT_EQ((Rows({{1, 1e16, -1e16}}) * Rows({{1}, {1}, {1}}))[1][1], 0.0);
}

TEST(MatrixArithmetic, MatrixTimesVector) {
  TRecordingMessages messages;
  // Both elements are -2: 1*1 + 2*0 - 3*1 and 4*1 + 5*0 - 6*1. The fitting shapes must not open a
  // box, which is checked before the warning case below.
  const TVector y = Rows({{1, 2, 3}, {4, 5, 6}}) * Vec({1, 0, -1}, TVector::vertical);
  EXPECT_EQ(y.type, TVector::vertical);
  ASSERT_EQ(y.n, 2);
  EXPECT_EQ(y[1], -2);
  EXPECT_EQ(y[2], -2);
  EXPECT_TRUE(messages.boxes.empty());

  // (n, 1) * row vector(n) is refused with a warning and gives the inner product.
  const TVector z = Rows({{1}, {2}, {3}}) * Vec({4, 5, 6}, TVector::horizontal);
  ASSERT_EQ(z.n, 1);
  EXPECT_EQ(z.type, TVector::vertical);
  // 1*4 + 2*5 + 3*6 = 32.
  EXPECT_EQ(z[1], 32);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].caption, "Warning");
  EXPECT_EQ(messages.boxes[0].text,
            "FUNCTION DO NOT SUPPORT MULTUPLICATION \nMATRIX (n, 1) * VECTOR(1, n). CONVERT VECTOR "
            "INTO MATRIX. Return: vector(1, 1)");
}

// GetRow gives a horizontal vector and GetCol a vertical one, so the extracted part keeps its
// orientation.
TEST(MatrixAccess, RowsColumnsAndFill) {
  TMatrix m = Rows({{1, 2, 3}, {4, 5, 6}});
  const TVector row = m.GetRow(2);
  EXPECT_EQ(row.type, TVector::horizontal);
  ASSERT_EQ(row.n, 3);
  EXPECT_EQ(row[3], 6);
  const TVector col = m.GetCol(3);
  EXPECT_EQ(col.type, TVector::vertical);
  ASSERT_EQ(col.n, 2);
  EXPECT_EQ(col[1], 3);
  m.SetCol(Vec({7, 8}, TVector::horizontal), 2);  // the vector's type does not matter
  EXPECT_EQ(MaxDiff(m, Rows({{1, 7, 3}, {4, 8, 6}})), 0.0);
  EXPECT_EQ(m.Get(2, 2), 8);
  m.Fill(-1);
  EXPECT_EQ(MaxDiff(m, Rows({{-1, -1, -1}, {-1, -1, -1}})), 0.0);
}

// Transposed returns a new matrix and Transpose changes the matrix itself. The copy is taken
// first, so that the in-place result can be compared with it. The shape goes from 2x3 to 3x2
// although policy 2 forbids such a change by assignment.
TEST(MatrixShapes, TransposeKeepsThePolicy) {
  TMatrix m = Rows({{1, 2, 3}, {4, 5, 6}});
  m.policy = 2;
  const TMatrix t = m.Transposed();
  EXPECT_EQ(t.policy, 2);
  EXPECT_EQ(MaxDiff(t, Rows({{1, 4}, {2, 5}, {3, 6}})), 0.0);
  m.Transpose();
  EXPECT_EQ(m.policy, 2);
  EXPECT_EQ(MaxDiff(m, t), 0.0);
  EXPECT_EQ(MaxDiff(TMatrix::Identity(3), Diag({1, 1, 1})), 0.0);
  EXPECT_EQ(TMatrix::Identity(3).policy, 1);
}

// The arguments of ToString are the significant digits, the magnitude below which an element
// prints as 0, and whether rows are split by a line break or by " | ". With 3 digits and a limit
// of 1e-10, 1e-12 prints as 0 and 1.23456 as 1.23. NaN and infinities pass the limit unchanged.
TEST(MatrixText, ToStringAndDiagToString) {
  const TMatrix m = Rows({{1, 2}, {3, 4}});
  EXPECT_EQ(m.ToString(6, 0, true), "1; 2; \n3; 4; ");
  EXPECT_EQ(m.ToString(6, 0, false), "1; 2;  | 3; 4; ");
  EXPECT_EQ(Rows({{1e-12, 1.23456}}).ToString(3, 1e-10, true), "0; 1.23; ");
  EXPECT_EQ(Rows({{-2.5e-7}}).ToString(2, 0, true), "-2.5E-7; ");
  EXPECT_EQ(Rows({{std::nan(""), -HUGE_VAL}}).ToString(3, 1e-10, true), "NAN; -INF; ");
  EXPECT_EQ(Diag({1.5, 2e-20, 3}).DiagToString(4, 1e-15), "1.5; 0; 3; ");
  {
    // Only the decimal separator follows the locale; elements stay separated by semicolons.
    TScopedLocale comma(',');
    EXPECT_EQ(Rows({{1.5, 2}}).ToString(3, 0, true), "1,5; 2; ");
  }
  TMatrix gone = Rows({{1}});
  // The move leaves the source without elements, and ToString must report that instead of reading
  // them.
  TMatrix taker = std::move(gone);
  EXPECT_EQ(gone.ToString(3, 0, true), "unallocated;");
}

// Diagonal matrices show their singular values directly. Beside a value of 1, a single 1e-12 still
// gives status 0, 1e-15 gives 1, two values of 1e-10 give 2, and 1e-10 with 1e-15 gives 3. At
// 1e-22 the status is -5, yet the inverse is still returned. With a singular value of zero (-3) or
// a zero matrix (-4) the result equals the input. The position of the weak value must not matter.
TEST(MatrixInverse, StatusFollowsTheWeakSingularValues) {
  struct Case {
    const char* name;
    TMatrix a;
    int status;
    TMatrix expected;
  };
  const std::vector<Case> cases = {
      {"identity", Diag({1, 1, 1}), 0, Diag({1, 1, 1})},
      {"one weak value", Diag({1, 1e-12}), 0, Diag({1, 1e12})},
      {"weak value first", Diag({1e-12, 1}), 0, Diag({1e12, 1})},
      {"one very weak value", Diag({1, 1e-15}), 1, Diag({1, 1e15})},
      {"very weak value first", Diag({1e-15, 1}), 1, Diag({1e15, 1})},
      {"two weak values", Diag({1, 1e-10, 1e-10}), 2, Diag({1, 1e10, 1e10})},
      {"weak and very weak", Diag({1, 1e-10, 1e-15}), 3, Diag({1, 1e10, 1e15})},
      {"negligible value", Diag({1, 1e-22}), -5, Diag({1, 1e22})},
      {"zero singular value", Rows({{0, 0}, {3, 4}}), -3, Rows({{0, 0}, {3, 4}})},
      {"zero singular value first", Diag({0, 1}), -3, Diag({0, 1})},
      {"zero matrix", TMatrix(3), -4, TMatrix(3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects 99, so Inverse has to set the status itself.
    int status = 99;
    const TMatrix inverse = c.a.Inverse(status);
    EXPECT_EQ(status, c.status);
    // The tolerance is relative to the largest expected element. For an expected 1e12 it is 16 *
    // 2.2e-16 * 1e12, about 0.0036; for the zero matrix it is 0, which demands an exact match.
    double scale = 0;
    for (int i = 1; i <= c.expected.nrows; ++i)
      for (int j = 1; j <= c.expected.ncols; ++j) scale = std::max(scale, std::fabs(c.expected[i][j]));
    EXPECT_LE(MaxDiff(inverse, c.expected), 16 * kEps * scale);
  }
  // Starting from 0 shows that the -1 is written by the call that raises.
  int status = 0;
  EXPECT_EQ(Raised([&] { (void)TMatrix(2, 3).Inverse(status); }), Numbered(-6, "TMatrix>>Inverse"));
  EXPECT_EQ(status, -1);
}

TEST(MatrixInverse, TimesTheMatrixIsTheIdentity) {
  // A fixed seed makes the run repeatable, and printing it ties a failure to its matrices.
  const unsigned seed = 20240611;
  std::printf("random matrices from seed %llu\n", static_cast<unsigned long long>(seed));
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal;
  for (int trial = 0; trial < 60; ++trial) {
    // Orders run from 1 to 20, each used three times in the 60 trials.
    const int n = 1 + trial % 20;
    SCOPED_TRACE("seed " + std::to_string(seed) + " trial " + std::to_string(trial));
    TMatrix a(n);
    Eigen::MatrixXd e(n, n);
    // The same values go into the one-based TMatrix and the zero-based Eigen matrix. Adding 2n to
    // the diagonal makes it dominate the random entries, which keeps the matrix far enough from
    // singular for status 0.
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) e(i - 1, j - 1) = a[i][j] = normal(rng) + (i == j ? 2.0 * n : 0.0);
    // Eigen sorts singular values in decreasing order, so the first divided by the last is the
    // condition number.
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(e);
    const double condition = svd.singularValues()(0) / svd.singularValues()(n - 1);
    int status = 99;
    const TMatrix product = a.Inverse(status) * a;
    EXPECT_EQ(status, 0);
    // The error of a computed inverse grows with the condition number, so the bound does too. For
    // n = 10 and a condition of 2 it is about 3.6e-14.
    EXPECT_LT(MaxDiff(product, TMatrix::Identity(n)), 8 * n * kEps * condition);
  }
}
