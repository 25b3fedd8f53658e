#include "model/constituent.h"

#include <cmath>

#include "model/checked_access.h"
#include "model/constituent_lists.h"
#include "model/names.h"

namespace {

// A copy of v for a change of the count at its front from oldCount to newCount: new entries
// 0.0 in front, or the first oldCount - newCount entries dropped. The result is built before
// the caller commits it, so a failed allocation leaves the constituent as it was.
std::vector<double> ShiftedFront(const std::vector<double>& v, int32_t oldCount, int32_t newCount) {
  std::vector<double> result;
  if (newCount >= oldCount) {
    const std::size_t added =
        static_cast<std::size_t>(newCount) - static_cast<std::size_t>(oldCount);
    result.reserve(v.size() + added);
    result.assign(added, 0.0);
    result.insert(result.end(), v.begin(), v.end());
  } else {
    std::size_t dropped = static_cast<std::size_t>(oldCount) - static_cast<std::size_t>(newCount);
    if (dropped > v.size()) dropped = v.size();
    result.assign(v.begin() + static_cast<std::ptrdiff_t>(dropped), v.end());
  }
  return result;
}

// A copy of v cut or extended with 0.0 at its end to `length` entries.
std::vector<double> ResizedEnd(const std::vector<double>& v, std::size_t length) {
  std::vector<double> result;
  result.reserve(length);
  result.assign(v.begin(),
                v.begin() + static_cast<std::ptrdiff_t>(length < v.size() ? length : v.size()));
  result.resize(length, 0.0);
  return result;
}

std::string DatabaseMismatch(const std::string& name) {
  return "Input values (u, pKa) do not match values in database. Do one of the following:\n"
         "- Reload " +
         name +
         " from database, or\n"
         "- Modify database for " +
         name +
         ", or\n"
         "- Rename " +
         name + "\n";
}

}  // namespace

std::string SignedCharge(int32_t z) { return (z >= 0 ? "+" : "") + std::to_string(z); }

void TConstituent::SetName(const std::string& text) { name = TrimText(text); }

void TConstituent::SetNNeg(int32_t n) {
  CheckCount(n);
  std::vector<double> newU = ShiftedFront(u, nNeg, n);
  std::vector<double> newPKa = ShiftedFront(pKa, nNeg, n);
  u.swap(newU);
  pKa.swap(newPKa);
  nNeg = n;
}

void TConstituent::SetNPos(int32_t n) {
  CheckCount(n);
  const std::size_t length = static_cast<std::size_t>(nNeg) + static_cast<std::size_t>(n);
  std::vector<double> newU = ResizedEnd(u, length);
  std::vector<double> newPKa = ResizedEnd(pKa, length);
  u.swap(newU);
  pKa.swap(newPKa);
  nPos = n;
}

bool TConstituent::HasCharge(int32_t z) const {
  return -static_cast<int64_t>(z) <= nNeg && z <= nPos;
}

int32_t TConstituent::PositionOf(int32_t z) const {
  if (z == 0 || !HasCharge(z)) return -1;
  return z < 0 ? nNeg + z : nNeg + z - 1;
}

double& TConstituent::UOf(int32_t z) { return At(u, PositionOf(z)); }
double TConstituent::UOf(int32_t z) const { return At(u, PositionOf(z)); }
double& TConstituent::PKaOf(int32_t z) { return At(pKa, PositionOf(z)); }
double TConstituent::PKaOf(int32_t z) const { return At(pKa, PositionOf(z)); }

std::string TConstituent::Validate(bool /*checkResults*/, bool checkDatabase) const {
  std::string text;
  const std::string key = NameKey(name);
  if (key.empty()) text += "Name missing.\n";
  if (key == "NONE") text += "Name must be other than 'NONE'.\n";
  if (nNeg < 0 || nPos < 0 || (nNeg == 0 && nPos == 0) || nNeg > 4 || nPos > 4)
    return text + "Invalid valency range\n";

  // Written as negated comparisons so that a NaN fails each check it takes part in.
  const int32_t count = FormCount();
  for (int32_t p = 0; p < count; ++p)
    if (!(At(u, p) > 0)) text += "u(" + SignedCharge(ChargeAt(p)) + ") must be positive.\n";
  // The magnitude of the mobility grows with |z| on each side; no comparison crosses the
  // neutral form.
  for (int32_t p = 1; p < nNeg; ++p)
    if (!(At(u, p - 1) >= At(u, p)))
      text += "u(" + SignedCharge(ChargeAt(p)) + ") must be lower than u(" +
              SignedCharge(ChargeAt(p - 1)) + ").\n";
  for (int32_t p = nNeg + 1; p < count; ++p)
    if (!(At(u, p - 1) <= At(u, p)))
      text += "u(" + SignedCharge(ChargeAt(p)) + ") must be higher than u(" +
              SignedCharge(ChargeAt(p - 1)) + ").\n";
  // pKa never increases from the most negative form to the most positive one.
  for (int32_t p = 1; p < count; ++p)
    if (!(At(pKa, p - 1) >= At(pKa, p)))
      text += "pKa(" + SignedCharge(ChargeAt(p)) + ") must be lower than pKa(" +
              SignedCharge(ChargeAt(p - 1)) + ").\n";

  if (checkDatabase) {
    // Every namesake is compared exactly; a constituent without one passes.
    for (const TConstituent& entry : DBC.items) {
      if (NameKey(entry.name) != key) continue;
      if (entry.nNeg != nNeg || entry.nPos != nPos) {
        text += DatabaseMismatch(name);
        break;
      }
      for (int32_t p = 0; p < count; ++p) {
        if (At(entry.u, p) != At(u, p) || At(entry.pKa, p) != At(pKa, p)) {
          text += DatabaseMismatch(name);
          break;
        }
      }
    }
  }
  return text;
}

void TConstituentB::SetNNeg(int32_t n) {
  CheckCount(n);
  std::vector<double> newCForm = ShiftedFront(cForm, nNeg, n);
  TConstituent::SetNNeg(n);
  cForm.swap(newCForm);
}

void TConstituentB::SetNPos(int32_t n) {
  CheckCount(n);
  std::vector<double> newCForm =
      ResizedEnd(cForm, static_cast<std::size_t>(nNeg) + static_cast<std::size_t>(n) + 1);
  TConstituent::SetNPos(n);
  cForm.swap(newCForm);
}

double& TConstituentB::CFormOf(int32_t z) { return At(cForm, HasCharge(z) ? nNeg + z : -1); }
double TConstituentB::CFormOf(int32_t z) const { return At(cForm, HasCharge(z) ? nNeg + z : -1); }

std::string TConstituentB::Validate(bool checkResults, bool checkDatabase) const {
  // The concentration checks run even after an invalid valency range.
  std::string text = TConstituent::Validate(checkResults, checkDatabase);
  if (!(c >= 0)) text += "  Concentration must be positive.\n";
  if (checkResults) {
    double sum = 0;
    const int64_t last = static_cast<int64_t>(nNeg) + nPos;
    for (int64_t p = 0; p <= last; ++p) {
      const double value = At(cForm, static_cast<int32_t>(p));
      if (!(value >= 0))
        text += "  c(" + SignedCharge(static_cast<int32_t>(p - nNeg)) + ") must be positive.\n";
      sum += value;
    }
    // Absolute tolerance 1e-10 mM.
    if (!(std::fabs(c - sum) <= 1e-10)) text += "All c(i) must sum up to concentration.\n";
  }
  return text;
}

TConstituentA::TConstituentA(int32_t nBGE) : uv(static_cast<std::size_t>(CheckCount(nBGE)), 0.0) {}

void TConstituentA::SetBGECount(int32_t n) {
  CheckCount(n);
  uv.resize(static_cast<std::size_t>(n), 0.0);
}

void TConstituentA::SetAmount(const std::string& text) { amount = UpperCaseText(TrimText(text)); }

std::string TConstituentA::Validate(bool checkResults, bool checkDatabase) const {
  std::string text = TConstituent::Validate(checkResults, checkDatabase);
  if (amount != "S" && amount != "M" && amount != "L" && amount != "XL")
    text += "  Amount must be 'S', 'M', 'L', or 'XL'.\n";
  return text;
}
