#include "model/calculator.h"

#include <utility>

#include "numerics/errors.h"

namespace {
TDocumentCalculator& InstalledCalculator() {
  static TDocumentCalculator calculator;
  return calculator;
}
}  // namespace

void SetDocumentCalculator(TDocumentCalculator calculator) {
  InstalledCalculator() = std::move(calculator);
}

bool HasDocumentCalculator() { return static_cast<bool>(InstalledCalculator()); }

int RunDocumentCalculator(TZWData& document, bool verbose) {
  // A copy, so that a calculator that replaces itself while it runs stays alive.
  const TDocumentCalculator calculator = InstalledCalculator();
  if (!calculator) RaiseError("Internal error: no calculation engine installed");
  return calculator(document, verbose);
}
