#pragma once
// Error checks in tests: the message an operation raises, and the text of a numbered error.

#include <functional>
#include <string>

#include "numerics/errors.h"

// The message of the TZWError that f raises, or "(nothing raised)".
inline std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const TZWError& e) {
    return e.what();
  }
  return "(nothing raised)";
}

// The message RaiseNumberedError(code, operation) gives.
inline std::string Numbered(int code, const std::string& operation) {
  return "(" + operation + "): " + NumberedErrorText(code);
}
