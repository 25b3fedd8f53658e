#pragma once
// Failures of the core are exceptions of one class; the GUI's exception display shows
// their message unchanged.

#include <stdexcept>
#include <string>

class TZWError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raises TZWError(text).
[[noreturn]] void RaiseError(const std::string& text);

// Raises TZWError("(" + operation + "): " + the code's fixed description); codes -1..-10
// have a description, any other code gives the prefix alone.
[[noreturn]] void RaiseNumberedError(int code, const std::string& operation);

// The fixed description of a numbered error code ("" for an unknown code).
std::string NumberedErrorText(int code);
