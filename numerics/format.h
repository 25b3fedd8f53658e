#pragma once
// Number texts in the program's fixed formats, with an explicit decimal separator. The C
// library's locale is never consulted.

#include <string>
#include <string_view>

// The general format: up to 15 significant digits, trailing zeros dropped; fixed notation for
// 1e-4 <= |x| < 1e15 (roughly), else d.dddE±n ("1.5E-7", "1E20"); "NAN", "INF", "-INF".
std::string FloatToStr(double x, char separator);
std::string FloatToStr(double x);  // with the regional separator

// The pattern "0.000" with `decimals` decimals: rounded half away from zero on the value's
// 18-digit decimal form.
std::string FormatFixed(double x, int decimals, char separator);
// The pattern "0.00e+00": `decimals` decimals, 'e', the exponent's sign and at least
// `exponentDigits` digits.
std::string FormatScientific(double x, int decimals, int exponentDigits, char separator);

// Strict conversions of a whole text (blanks around it allowed): optional sign, digits with at
// most one `separator`, optional exponent. "nan", "inf", hexadecimal and empty texts fail.
bool TextToFloat(std::string_view text, char separator, double& value);
// Optional sign and decimal digits within the int32 range.
bool TextToInt(std::string_view text, int& value);

// The decimal digits of |x| rounded to `significant` digits (1..18) and the exponent e with
// |x| = 0.d1d2... × 10^e; zero gives "0" and 0. Used for the pattern formats and RoundD.
struct TDecimal {
  std::string digits;  // significant digits, no trailing zeros removed
  int exponent = 0;
  bool negative = false;
};
TDecimal DecimalDigits(double x, int significant);
