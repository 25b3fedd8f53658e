/*
 * Keeps a polynomial as a vector of terms in ascending exponent order, each exponent once,
 * negative ones included. Add finds the place of a new term and so keeps the order that the binary
 * search in FindTerm needs; the operators collect their results through Merge or scale the terms
 * directly. Coefficients that cancel to zero can stay for a while, until DropVanished removes them
 * on copies, moves, assignments and at the end of the arithmetic operators.
 */
#include "numerics/polynom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "numerics/errors.h"

namespace {

// Exponents are sums, products and decrements of int32 exponents; one outside int32 would
// wrap silently, so it is an argument-range error of the operation.
int32_t CheckedExponent(int64_t exponent, const char* operation) {
  // Callers widen one operand to int64 before the arithmetic, so 2147483647 + 1 arrives here as
  // 2147483648 and is refused.
  if (exponent < std::numeric_limits<int32_t>::min() ||
      exponent > std::numeric_limits<int32_t>::max())
    RaiseNumberedError(-4, operation);
  return static_cast<int32_t>(exponent);
}

// NaN counts as vanished, so such a term is dropped rather than carried along. The test for zero
// is exact: a tiny coefficient stays.
bool Vanished(double coefficient) { return coefficient == 0 || std::isnan(coefficient); }

}  // namespace

TPolynom::TPolynom(int exponent, double coefficient) { Add(exponent, coefficient); }

TPolynom::TPolynom(double constant) { Add(0, constant); }

// The copy can have fewer terms than its source, which itself stays unchanged.
TPolynom::TPolynom(const TPolynom& other) : terms(other.terms) { DropVanished(); }

TPolynom::TPolynom(TPolynom&& other) noexcept : terms(std::move(other.terms)) {
  other.terms.clear();
  DropVanished();
}

TPolynom& TPolynom::operator=(const TPolynom& other) {
  if (this != &other) terms = other.terms;
  DropVanished();
  return *this;
}

TPolynom& TPolynom::operator=(TPolynom&& other) noexcept {
  if (this != &other) {
    terms = std::move(other.terms);
    // A vector that was moved from has no guaranteed content after assignment; clearing it makes
    // the source the zero polynomial.
    other.terms.clear();
  }
  DropVanished();
  return *this;
}

void TPolynom::DropVanished() {
  std::erase_if(terms, [](const TPlNode& t) { return Vanished(t.coefficient); });
}

void TPolynom::Add(int exponent, double coefficient) {
  if (Vanished(coefficient)) return;
  // Finds the equal exponent or the place that keeps the order: with exponents 0, 2 and 5, a new 3
  // goes before the 5.
  const auto at = std::lower_bound(terms.begin(), terms.end(), exponent,
                                   [](const TPlNode& t, int e) { return t.exponent < e; });
  if (at != terms.end() && at->exponent == exponent)
    at->coefficient += coefficient;  // a sum of zero stays until the next copy
  else
    terms.insert(at, TPlNode{exponent, coefficient});
}

// Unlike Add, an existing term accepts NaN here and is then removed by DropVanished.
void TPolynom::Merge(int exponent, double coefficient) {
  if (TPlNode* term = FindTerm(exponent))
    term->coefficient += coefficient;
  else
    Add(exponent, coefficient);
}

TPlNode* TPolynom::FindTerm(int exponent) {
  // The cast is valid because this object is not const. Inserting a term can invalidate the
  // pointer.
  return const_cast<TPlNode*>(static_cast<const TPolynom*>(this)->FindTerm(exponent));
}

const TPlNode* TPolynom::FindTerm(int exponent) const {
  const auto at = std::lower_bound(terms.begin(), terms.end(), exponent,
                                   [](const TPlNode& t, int e) { return t.exponent < e; });
  return at != terms.end() && at->exponent == exponent ? &*at : nullptr;
}

double TPolynom::Eval(double x) const {
  // Zero is handled apart because a negative power of it is a division by zero. An empty
  // polynomial gives 0.
  if (x == 0) {
    double constant = 0;
    for (const TPlNode& t : terms) {
      if (t.exponent < 0) RaiseNumberedError(-3, "TPolynom::Eval");
      if (t.exponent == 0) constant = t.coefficient;
    }
    return constant;
  }
  double sum = 0;
  for (const TPlNode& t : terms) sum += t.coefficient * std::pow(x, t.exponent);
  return sum;
}

// 3x^-2 becomes -6x^-3. Lowering each exponent by one keeps the order, and the range check can
// fail just for the smallest int32.
TPolynom TPolynom::Der() const {
  TPolynom result;
  for (const TPlNode& t : terms)
    if (t.exponent != 0)
      result.Add(CheckedExponent(int64_t{t.exponent} - 1, "TPolynom::Der"),
                 t.exponent * t.coefficient);
  return result;
}

// Builds the derivative on each call; for many points, keep the result of Der and evaluate that.
double TPolynom::EvalDer(double x) const { return Der().Eval(x); }

TPolynom TPolynom::operator^(int n) const {
  // Holds for the zero polynomial too, which gives 1 here.
  if (n == 0) return TPolynom(1.0);
  if (n > 0) {
    TPolynom result(*this);
    for (int i = 1; i < n; ++i) result = result * *this;
    return result;
  }
  // Only a monomial has a polynomial reciprocal: (c x^e)^n = c^n x^(e n).
  if (terms.empty()) RaiseNumberedError(-3, "TPolynom::operator^");
  if (terms.size() > 1)
    RaiseNumberedError(-4, "TPolynom::operator^>>compound polynom powered by negative value");
  const TPlNode& t = terms.front();
  // (2x^3)^-2 becomes 0.25x^-6.
  return TPolynom(CheckedExponent(int64_t{t.exponent} * n, "TPolynom::operator^"),
                  std::pow(t.coefficient, n));
}

TPolynom operator+(TPolynom left, TPolynom right) {
  for (const TPlNode& t : right.terms) left.Merge(t.exponent, t.coefficient);
  left.DropVanished();
  return left;
}

// Products can meet at one exponent, so they are merged: (1 + x)(1 - x) collects -1 + 1 = 0 for x,
// and dropping that term leaves 1 - x^2.
TPolynom operator*(TPolynom left, TPolynom right) {
  TPolynom result;
  for (const TPlNode& l : left.terms)
    for (const TPlNode& r : right.terms)
      result.Merge(CheckedExponent(int64_t{l.exponent} + r.exponent, "TPolynom::operator*"),
                   l.coefficient * r.coefficient);
  result.DropVanished();
  return result;
}

TPolynom operator*(double scalar, TPolynom p) {
  if (Vanished(scalar)) return TPolynom();
  for (TPlNode& t : p.terms) t.coefficient *= scalar;
  // Needed even for a nonzero scalar, as a small product can underflow to 0.
  p.DropVanished();
  return p;
}

TPolynom operator*(TPolynom p, double scalar) { return scalar * std::move(p); }

const TPolynom& PolyX() {
  // Built at the first call and shared by later ones, so the reference stays valid between calls.
  static const TPolynom x(1, 1.0);
  return x;
}
