#pragma once
// A sparse polynomial in one variable with integer exponents, negative ones included. The
// equilibrium writes the distribution of a constituent over its charge forms as ratios of
// such polynomials in the hydrogen-ion concentration.

#include <cstdint>
#include <vector>

struct TPlNode {
  int32_t exponent;
  double coefficient;
};

// Terms are kept in strictly ascending order of exponent, one per exponent. A term whose
// coefficient became zero (or not a number) by a merge stays until the polynomial is copied
// or moved: every copy is rebuilt through Add, which skips such coefficients.
class TPolynom {
 public:
  TPolynom() = default;
  // One term; nothing when the coefficient is 0.
  TPolynom(int exponent, double coefficient);
  // The constant polynomial; implicit, so that PolyX() + 1.0 reads as written.
  TPolynom(double constant);

  TPolynom(const TPolynom& other);
  TPolynom(TPolynom&& other) noexcept;
  TPolynom& operator=(const TPolynom& other);
  TPolynom& operator=(TPolynom&& other) noexcept;

  // Adds coefficient * x^exponent: a new term, or merged into the term of that exponent.
  // A coefficient of 0 or NaN adds nothing.
  void Add(int exponent, double coefficient);

  // The term with that exponent, or nullptr. The pointer is valid until the next change.
  TPlNode* FindTerm(int exponent);
  const TPlNode* FindTerm(int exponent) const;

  // Σ c x^e from the lowest exponent up; 0 for the empty polynomial. At x = 0 the constant
  // term, and a term with a negative exponent raises (-3, "TPolynom::Eval").
  double Eval(double x) const;
  TPolynom Der() const;
  double EvalDer(double x) const;

  // p^0 = 1; p^n multiplies p by itself n - 1 times; p^-n only for a single term.
  // Note that ^ binds more loosely than + and *: write (PolyX() ^ 2) + 1.
  TPolynom operator^(int n) const;

  int Count() const { return static_cast<int>(terms.size()); }
  bool Empty() const { return terms.empty(); }
  // The terms of the lowest and the highest exponent; nullptr when empty.
  const TPlNode* Head() const { return terms.empty() ? nullptr : &terms.front(); }
  const TPlNode* Tail() const { return terms.empty() ? nullptr : &terms.back(); }
  std::vector<TPlNode>::const_iterator begin() const { return terms.begin(); }
  std::vector<TPlNode>::const_iterator end() const { return terms.end(); }

 private:
  friend TPolynom operator+(TPolynom, TPolynom);
  friend TPolynom operator*(TPolynom, TPolynom);
  friend TPolynom operator*(double, TPolynom);

  // Adds to the term of that exponent when there is one (even NaN), else through Add.
  void Merge(int exponent, double coefficient);
  // What a copy leaves out: terms whose coefficient is 0 or NaN.
  void DropVanished();

  std::vector<TPlNode> terms;
};

TPolynom operator+(TPolynom left, TPolynom right);
TPolynom operator*(TPolynom left, TPolynom right);
TPolynom operator*(double scalar, TPolynom p);
TPolynom operator*(TPolynom p, double scalar);

// The polynomial x (one term, exponent 1, coefficient 1), built on first use.
const TPolynom& PolyX();
