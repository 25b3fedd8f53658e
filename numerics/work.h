#pragma once
// Special functions, rounding to significant digits, tolerant text-to-number conversion,
// small arithmetic helpers and the two simple dialogs.

#include <cstdint>
#include <string>

// ln Γ(x) for x > 0 (Lanczos, six terms).
double GammaLn(double x);
// Regularised incomplete gamma P(a, x) and Q(a, x) = 1 - P; -1 for x < 0, a <= 0 or NaN.
double GammaP(double a, double x);
double GammaQ(double a, double x);
// Series and continued-fraction evaluations (relative tolerance 3e-7, at most 100 steps);
// gln receives ln Γ(a).
double GammaSeries(double a, double x, double& gln);
double GammaContFrac(double a, double x, double& gln);
// erf and erfc through P(0.5, x²); about seven significant digits. NaN gives NaN.
double Erf(double x);
double Erfc(double x);

// x rounded to 1..18 significant digits, ties to even; raises (-4, "work>>RoundD") for a bad
// digit count or an infinite x. NaN gives NaN; a result rounded past the largest double is
// infinite.
double RoundD(double x, int digits);
// RoundD(x, digits) when |x| > threshold, else 0.
double RoundDAbove(double x, int digits, double threshold);
// The whole-number part of x, toward zero.
double TruncD(double x);

// Conversions that never raise: either decimal separator is accepted, "nan" and "inf" are not
// numbers. On failure the output is 0 and the result false.
bool StrToIntSafe(const std::string& text, int& value);
bool StrToFloatSafe(const std::string& text, double& value);
// Replaces the decimal separator that `separator` is not by `separator`: with '.' every ','
// becomes '.', with any other separator every '.' becomes that separator.
std::string ReplaceDecimalSeparator(const std::string& text, char separator);
// The same with the regional decimal separator.
std::string NormalizeDecimalSeparator(const std::string& text);

inline double Abs(double x) { return x < 0 ? -x : x; }
inline double Sqr(double x) { return x * x; }
inline void Swap(double& a, double& b) {
  const double t = a;
  a = b;
  b = t;
}
// |a| with the sign of b (b = 0 counts as positive).
inline double Sign(double a, double b) { return b >= 0 ? Abs(a) : -Abs(a); }
// |a| with the sign of b, and 0 for b = 0.
inline double Sign3(double a, double b) { return b > 0 ? Abs(a) : (b == 0 ? 0.0 : -Abs(a)); }
// sqrt(a² + b²) without destructive overflow.
double Pythag(double a, double b);

// Black (0) on a colour 0x00BBGGRR with a component of 128 or more, else white.
uint32_t ContrastColor(uint32_t colour);

// Modal warning box with OK; modal Yes/No confirmation (true for Yes).
void WarningMessage(const std::string& text);
bool ConfirmMessage(const std::string& text);
// The plain message box without caption or icon.
void PlainMessage(const std::string& text);
