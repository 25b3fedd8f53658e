#pragma once
// A 1-based vector of doubles that is either a column (vertical) or a row (horizontal).

#include <cstdint>
#include <string>
#include <vector>

class TVector {
 public:
  enum : uint8_t { vertical = 0, horizontal = 1 };

  // n zero elements; n <= 0 raises (-6, "TVector::TVector").
  explicit TVector(int n = 1, uint8_t type = vertical);

  // Element i, 1 <= i <= n, else (-4, "TVector::operator[]") / (-4, "TVector::Get").
  double& operator[](int i);
  double operator[](int i) const;
  double Get(int i) const;

  int Count() const { return n; }
  // "(" elements rounded to `digits` and joined by "; " ")" "; vector type = horizontal|vertical".
  std::string ToString(int digits) const;

  // Unchecked access for inner loops; element 0 is not used.
  double* Data() { return data.data(); }
  const double* Data() const { return data.data(); }

  uint8_t type;
  int32_t n;
  int32_t policy = 0;

 private:
  std::vector<double> data;  // n + 1 elements
};
