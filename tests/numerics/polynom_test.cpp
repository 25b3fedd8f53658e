/*
 * Checks polynomials held as nodes of exponent and coefficient, where negative exponents are
 * allowed. Make builds them from term lists and TermsOf reads them back, so results are compared
 * as whole lists with exact coefficients. Misuse is compared through the text of the raised error.
 * The last test replaces fixed tables with algebraic identities on random polynomials, within a
 * rounding bound.
 */
#include "numerics/polynom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "numerics/errors.h"
#include "support/raises.h"

namespace {

using Terms = std::vector<std::pair<int, double>>;

// Keeps the order of iteration and any stored zero coefficient, so a comparison also catches wrong
// ordering and terms that should have gone.
Terms TermsOf(const TPolynom& p) {
  Terms t;
  for (const TPlNode& node : p) t.emplace_back(node.exponent, node.coefficient);
  return t;
}

// Goes through Add, so the terms may come in any order, repeated exponents merge and zero
// coefficients are skipped.
TPolynom Make(const Terms& terms) {
  TPolynom p;
  for (const auto& [e, c] : terms) p.Add(e, c);
  return p;
}

const TPolynom& X() { return PolyX(); }

}  // namespace

TEST(TPolynom, ConstructorsSkipZeroCoefficients) {
  EXPECT_EQ(TPolynom().Count(), 0);
  EXPECT_EQ(TPolynom().Head(), nullptr);
  EXPECT_EQ(TPolynom().Tail(), nullptr);
  EXPECT_EQ(TPolynom(2, 0.0).Count(), 0);
  EXPECT_EQ(TPolynom(0.0).Count(), 0);
  EXPECT_EQ(TermsOf(TPolynom(3.0)), (Terms{{0, 3.0}}));
  EXPECT_EQ(TermsOf(TPolynom(-2, 1.5)), (Terms{{-2, 1.5}}));
  EXPECT_EQ(TermsOf(PolyX()), (Terms{{1, 1.0}}));
  // The addresses are compared: repeated calls must return the same object, not equal copies.
  EXPECT_EQ(&PolyX(), &PolyX());
}

TEST(TPolynom, AddKeepsAscendingExponentsAndMerges) {
  TPolynom p;
  p.Add(3, 1);   // into the empty polynomial
  p.Add(5, 2);   // after the tail
  p.Add(-1, 3);  // before the head
  p.Add(2, 4);   // in the middle
  p.Add(0, 5);
  EXPECT_EQ(TermsOf(p), (Terms{{-1, 3}, {0, 5}, {2, 4}, {3, 1}, {5, 2}}));
  p.Add(-1, 10);  // merges at the head, the tail and inside
  p.Add(5, 10);
  p.Add(2, 10);
  p.Add(4, 0.0);  // nothing
  // A NaN coefficient is skipped just like a zero one, so exponent 4 never appears in the list
  // below.
  p.Add(4, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(TermsOf(p), (Terms{{-1, 13}, {0, 5}, {2, 14}, {3, 1}, {5, 12}}));
  EXPECT_EQ(p.Count(), 5);
  EXPECT_EQ(p.Head()->exponent, -1);
  EXPECT_EQ(p.Tail()->exponent, 5);
}

// The missing exponents lie before the head (-3), in a gap (1) and after the tail (8), and each
// must give a null pointer.
TEST(TPolynom, FindTerm) {
  TPolynom p = Make({{-2, 1}, {0, 2}, {3, 4}, {7, 8}});
  struct Case {
    int exponent;
    double coefficient;  // 0: no term
  } cases[] = {{-2, 1}, {7, 8}, {0, 2}, {3, 4}, {-3, 0}, {1, 0}, {8, 0}};
  for (const Case& c : cases) {
    const TPlNode* t = p.FindTerm(c.exponent);
    if (c.coefficient == 0) {
      EXPECT_EQ(t, nullptr) << c.exponent;
    } else {
      ASSERT_NE(t, nullptr) << c.exponent;
      EXPECT_EQ(t->coefficient, c.coefficient);
    }
  }
  EXPECT_EQ(TPolynom().FindTerm(0), nullptr);
}

// A merged coefficient that sums to zero (or to NaN) stays until the polynomial is copied.
TEST(TPolynom, CancelledTermStaysUntilCopied) {
  TPolynom p;
  p.Add(1, 2);
  p.Add(1, -2);
  ASSERT_EQ(p.Count(), 1);
  ASSERT_NE(p.FindTerm(1), nullptr);
  EXPECT_EQ(p.FindTerm(1)->coefficient, 0.0);
  EXPECT_EQ(p.Eval(3), 0.0);

  // Copy construction, copy assignment, self-assignment and move construction are all expected to
  // drop the cancelled term.
  EXPECT_EQ(TPolynom(p).Count(), 0);
  TPolynom assigned(5.0);
  assigned = p;
  EXPECT_EQ(assigned.Count(), 0);
  TPolynom self = p;
  self = p;
  // The assignment from p has already removed the old zero term, so a new one is made at exponent
  // 2 to give the self-assignment something to drop.
  self.Add(2, 1);
  self.Add(2, -1);
  self = self;
  EXPECT_EQ(self.Count(), 0);
  TPolynom moved = std::move(p);
  EXPECT_EQ(moved.Count(), 0);

  TPolynom infinite;
  infinite.Add(0, 1);
  infinite.Add(3, std::numeric_limits<double>::infinity());
  // Infinity minus infinity is NaN. The merged term still counts here and goes only with the copy.
  infinite.Add(3, -std::numeric_limits<double>::infinity());
  EXPECT_EQ(infinite.Count(), 2);
  EXPECT_EQ(TermsOf(TPolynom(infinite)), (Terms{{0, 1}}));
}

// At zero a positive power contributes nothing and the constant term remains, for -0.0 as well.
// With a negative exponent, 3x^-2 + x at -2 gives 3/4 - 2 = -1.25, but at zero such a term would
// divide by zero and raises.
TEST(TPolynom, Eval) {
  struct Case {
    Terms p;
    double x, value;
  } cases[] = {
      {{{0, 3}, {1, 2}}, 0, 3},
      {{{0, 3}, {1, 2}}, -0.0, 3},
      {{{0, 3}, {1, 2}}, 2, 7},
      {{{-1, 1}, {0, 1}}, 2, 1.5},
      {{{2, 1}}, 0, 0},
      {{}, 0, 0},
      {{}, 5, 0},
      {{{-2, 3}, {1, 1}}, -2, -1.25},
      // Summed from the lowest exponent up: 1 is lost in 1 + 1e16 before -1e16 cancels.
      {{{0, 1}, {1, 1e16}, {2, -1e16}}, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Make(c.p).Eval(c.x), c.value) << c.x;
  EXPECT_EQ(Raised([] { Make({{-1, 1}, {0, 1}}).Eval(0); }), Numbered(-3, "TPolynom::Eval"));
  // The derivative of x^-3 is -3x^-4, so it cannot be evaluated at zero either; the error carries
  // the name of Eval.
  EXPECT_EQ(Raised([] { Make({{-3, 1}}).EvalDer(0); }), Numbered(-3, "TPolynom::Eval"));
}

// The constant term vanishes, and negative exponents move further down: 3x^-2 becomes -6x^-3.
TEST(TPolynom, Derivative) {
  struct Case {
    Terms p, derivative;
  } cases[] = {
      {{{0, 5}}, {}},
      {{{-2, 3}}, {{-3, -6}}},
      {{{0, 7}, {1, 2}, {3, 1}}, {{0, 2}, {2, 3}}},
      {{{-1, 2}, {0, 4}, {2, 0.5}}, {{-2, -2}, {1, 1}}},
      {{}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TermsOf(Make(c.p).Der()), c.derivative);
  // 1 + 2x at 3 is 7.
  EXPECT_EQ(Make({{1, 1}, {2, 1}}).EvalDer(3), 7);
}

// A negative power needs exactly one term: 2x^3 to the power -2 is 0.25x^-6. The power 0 gives 1
// even for the empty polynomial. With a negative power, several terms raise -4, while the empty
// polynomial raises -3 because it would mean dividing by zero.
TEST(TPolynom, Power) {
  const TPolynom xPlus1 = X() + 1.0;
  struct Case {
    TPolynom p;
    int n;
    Terms power;
  } cases[] = {
      {X(), -2, {{-2, 1}}},
      {TPolynom(3, 2.0), -2, {{-6, 0.25}}},
      {TPolynom(-1, 4.0), -1, {{1, 0.25}}},
      {xPlus1, 0, {{0, 1}}},
      {TPolynom(), 0, {{0, 1}}},
      {xPlus1, 1, {{0, 1}, {1, 1}}},
      {xPlus1, 2, {{0, 1}, {1, 2}, {2, 1}}},
      {X() + (-1.0), 3, {{0, -1}, {1, 3}, {2, -3}, {3, 1}}},
      {TPolynom(), 3, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TermsOf(c.p ^ c.n), c.power) << c.n;
  EXPECT_EQ(Raised([&] { xPlus1 ^ -1; }),
            Numbered(-4, "TPolynom::operator^>>compound polynom powered by negative value"));
  EXPECT_EQ(Raised([] { TPolynom() ^ -1; }), Numbered(-3, "TPolynom::operator^"));
}

// In (1 + x)(-1 + x) the two x terms cancel, so the product must list only -1 and x^2. The sum is
// taken in both orders because the result may not depend on which operand comes first.
TEST(TPolynom, SumAndProductDropCancelledTerms) {
  struct Case {
    Terms left, right, sum, product;
  } cases[] = {
      {{{0, 1}, {1, 1}}, {{0, -1}, {1, 1}}, {{1, 2}}, {{0, -1}, {2, 1}}},
      {{}, {{0, 2}, {1, 3}}, {{0, 2}, {1, 3}}, {}},
      {{{-1, 1}}, {{1, 1}}, {{-1, 1}, {1, 1}}, {{0, 1}}},
      {{{0, 2}, {2, 1}}, {{0, -2}, {2, -1}}, {}, {{0, -4}, {2, -4}, {4, -1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermsOf(Make(c.left) + Make(c.right)), c.sum);
    EXPECT_EQ(TermsOf(Make(c.right) + Make(c.left)), c.sum);
    EXPECT_EQ(TermsOf(Make(c.left) * Make(c.right)), c.product);
  }
  // A cancelled term of an operand does not come through.
  TPolynom withZero = Make({{0, 1}, {1, 2}});
  withZero.Add(1, -2);
  EXPECT_EQ(TermsOf(withZero + X()), (Terms{{0, 1}, {1, 1}}));
}

// A factor of zero or NaN gives an empty polynomial, whichever side it stands on. In longer
// expressions the power needs parentheses, since ^ binds more loosely than + and * in C++.
TEST(TPolynom, ScalarProducts) {
  const TPolynom p = Make({{-1, 1.5}, {2, -3}});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TermsOf(2.0 * p), (Terms{{-1, 3}, {2, -6}}));
  EXPECT_EQ(TermsOf(p * 2.0), (Terms{{-1, 3}, {2, -6}}));
  EXPECT_EQ((0.0 * p).Count(), 0);
  EXPECT_EQ((p * 0.0).Count(), 0);
  EXPECT_EQ((nan * p).Count(), 0);
  EXPECT_EQ((p * nan).Count(), 0);
  EXPECT_EQ((2.0 * TPolynom()).Count(), 0);
  // (x + 1)(x + 2) built the way the equilibrium builds its terms.
  EXPECT_EQ(TermsOf((X() ^ 2) + 3.0 * X() + 2.0), TermsOf((X() + 1.0) * (X() + 2.0)));
}

// Exponents that would leave int32 are refused instead of wrapping.
TEST(TPolynom, ExponentOverflowIsRefused) {
  // INT_MIN - 1 does not fit, nor do INT_MAX + 1 and 2^30 * -3 = -3221225472 below. INT_MAX - 1
  // does, so a large exponent alone is no reason to refuse.
  EXPECT_EQ(Raised([] { TPolynom(INT_MIN, 1.0).Der(); }), Numbered(-4, "TPolynom::Der"));
  EXPECT_EQ(Raised([] { TPolynom(INT_MAX, 1.0) * X(); }), Numbered(-4, "TPolynom::operator*"));
  EXPECT_EQ(Raised([] { TPolynom(1 << 30, 1.0) ^ -3; }), Numbered(-4, "TPolynom::operator^"));
  EXPECT_EQ(TermsOf(TPolynom(INT_MAX, 1.0) * TPolynom(-1, 1.0)), (Terms{{INT_MAX - 1, 1}}));
}

// Evaluation is a ring homomorphism and Der obeys the product rule; checked on random
// polynomials with small integer coefficients at points away from zero.
TEST(TPolynom, RandomIdentities) {
  // The seed differs from run to run; the trace prints it with a failure, so the same polynomials
  // can be built again.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> exponent(-4, 5), coefficient(-9, 9), size(0, 5);
  std::uniform_real_distribution<double> point(0.5, 2.0);
  // Makes up to five additions. Repeated exponents merge, so the result can be shorter, empty or
  // hold a cancelled zero term.
  auto random = [&] {
    TPolynom p;
    for (int i = size(rng); i > 0; --i) p.Add(exponent(rng), coefficient(rng));
    return p;
  };
  // Σ |c| |x|^e of a polynomial and its derivative bounds every rounding error made on it.
  auto magnitude = [](const TPolynom& p, double x) {
    // Starting at 1 keeps the tolerance above zero for empty polynomials, where a strict
    // comparison of 0 with 0 would fail. It also makes the product of two magnitudes at least as
    // large as either one, so one tolerance serves sums and products.
    double m = 1;
    for (const TPlNode& t : p) m += std::fabs(t.coefficient * std::pow(x, t.exponent));
    for (const TPlNode& t : p.Der()) m += std::fabs(t.coefficient * std::pow(x, t.exponent));
    return m;
  };
  for (int i = 0; i < 200; ++i) {
    const TPolynom p = random(), q = random();
    // The sign alternates, while the distance from zero stays between 0.5 and 2, so negative
    // exponents are defined and powers stay moderate.
    const double x = point(rng) * (i % 2 ? 1 : -1);
    const double tol =
        128 * std::numeric_limits<double>::epsilon() * magnitude(p, x) * magnitude(q, x);
    EXPECT_LT(std::fabs((p + q).Eval(x) - (p.Eval(x) + q.Eval(x))), tol);
    EXPECT_LT(std::fabs((p * q).Eval(x) - p.Eval(x) * q.Eval(x)), tol);
    EXPECT_LT(std::fabs((p * q).EvalDer(x) - (p.EvalDer(x) * q.Eval(x) + p.Eval(x) * q.EvalDer(x))),
              tol);
    // The square depends on p alone, so its bound uses the magnitude of p twice; that of q could
    // be much smaller.
    const double tolSquare =
        128 * std::numeric_limits<double>::epsilon() * magnitude(p, x) * magnitude(p, x);
    EXPECT_LT(std::fabs((p ^ 2).Eval(x) - p.Eval(x) * p.Eval(x)), tolSquare);
  }
}
