/*
 * Turns an error text or a numbered code into a thrown TZWError, looking up the code's description
 * first, so control never returns to the code that raised it.
 */
#include "numerics/errors.h"

void RaiseError(const std::string& text) { throw TZWError(text); }

std::string NumberedErrorText(int code) {
  switch (code) {
    case -1: return "General error.";
    case -2: return "Insufficient memory.";
    case -3: return "INFINITE expression. Divided by ZERO or pole of the function.";
    case -4:
      return "Out of argument range in the called function."
             "\nIncorrect range, indefinite expression or argument set up.";
    case -5: return "Incorrect structure of dynamic variable. Failture in the source-code";
    case -6: return "Incorrect dimensions of dynamic structure.";
    case -7: return "Assignment operation is not allowed.";
    case -8: return "Incorrect type of a variable or a node.";
    case -9: return "Unallocated variable to a pointer.";
    case -10: return "Initialization required.";
    // An unknown code yields empty text, so the error being raised still names its operation.
    default: return "";
  }
}

void RaiseNumberedError(int code, const std::string& operation) {
  // Code -6 with "TMatrix>>SVD" gives "(TMatrix>>SVD): Incorrect dimensions of dynamic structure."
  throw TZWError("(" + operation + "): " + NumberedErrorText(code));
}
