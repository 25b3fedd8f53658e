#pragma once
// Number texts of the windows, with the regional decimal separator of NumberLocale() (the
// C library's locale, which Qt sets from the environment, is never used).

#include <QString>
#include <string>

#include "numerics/errors.h"

// The error of a text that is no number; its message quotes the text as typed.
class TConversionError : public TZWError {
 public:
  using TZWError::TZWError;
};

// The whole text as a number with the regional separator, blanks around it allowed. Raises
// TConversionError("'" + text + "' is not a valid floating point value").
double StrToFloat(const QString& text);

// The general format: the shortest text that gives the value back, up to 15 significant
// digits, regional separator.
QString FloatText(double x);

// RoundD(x, digits) written in the general format.
std::string RoundDToStr(double x, int digits);
