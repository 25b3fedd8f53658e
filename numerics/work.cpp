#include "numerics/work.h"

#include <cfenv>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <limits>
#include <system_error>

#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/services.h"

double GammaLn(double x) {
  static const double cof[6] = {76.18009172947146,     -86.50532032941677,
                                24.01409824083091,     -1.231739572450155,
                                0.1208650973866179e-2, -0.5395239384953e-5};
  double tmp = x + 5.5;
  tmp -= (x + 0.5) * std::log(tmp);
  double ser = 1.000000000190015;
  for (int j = 0; j < 6; ++j) ser += cof[j] / (x + j + 1);
  return std::log(2.5066282746310005 * ser / x) - tmp;
}

namespace {
constexpr int gammaMaxSteps = 100;
constexpr double gammaTolerance = 3e-7;
constexpr double gammaTiny = 1e-30;

bool GammaArgsInvalid(double a, double x) {
  return std::isnan(a) || std::isnan(x) || x < 0 || a <= 0;
}

// The series of P(a, x) with ln Γ(a) given.
double SeriesWithLn(double a, double x, double gln) {
  if (x <= 0) return 0;
  double ap = a;
  double del = 1 / a;
  double sum = del;
  for (int n = 1; n <= gammaMaxSteps; ++n) {
    ap += 1;
    del *= x / ap;
    sum += del;
    if (std::fabs(del) < std::fabs(sum) * gammaTolerance) break;
  }
  return sum * std::exp(-x + a * std::log(x) - gln);
}

// exp of anything below this is +0.
constexpr double expUnderflow = -746;

// The continued fraction of Q(a, x) (modified Lentz) times exp(exponent), the prefactor
// exp(-x + a ln x - ln Γ(a)).
double ContFracScaled(double a, double x, double exponent) {
  double b = x + 1 - a;
  double c = 1 / gammaTiny;
  double d = 1 / b;
  double h = d;
  for (int i = 1; i <= gammaMaxSteps; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < gammaTiny) d = gammaTiny;
    c = b + an / c;
    if (std::fabs(c) < gammaTiny) c = gammaTiny;
    d = 1 / d;
    const double del = d * c;
    h *= del;
    if (std::fabs(del - 1) < gammaTolerance) break;
  }
  return std::exp(exponent) * h;
}

// erf and erfc need P and Q at a = 1/2 only: ln Γ(1/2) is formed once (by GammaLn, so that
// the values are those of GammaP and GammaQ to the bit) instead of at every call.
double LnGammaHalf() {
  static const double gln = GammaLn(0.5);
  return gln;
}

// Q(1/2, x) by the continued fraction. Where the prefactor is +0 the value is +0 whatever the
// fraction, which is positive and finite there (x above 700, every partial numerator
// negative), so the fraction is not formed.
double ContFracHalf(double x) {
  const double exponent = -x + 0.5 * std::log(x) - LnGammaHalf();
  if (exponent < expUnderflow) return 0.0;
  return ContFracScaled(0.5, x, exponent);
}

double PHalf(double x) {
  if (GammaArgsInvalid(0.5, x)) return -1;
  if (std::isinf(x)) return 1;
  if (x < 0.5 + 1) return SeriesWithLn(0.5, x, LnGammaHalf());
  return 1 - ContFracHalf(x);
}

double QHalf(double x) {
  if (GammaArgsInvalid(0.5, x)) return -1;
  if (std::isinf(x)) return 0;
  if (x < 0.5 + 1) return 1 - SeriesWithLn(0.5, x, LnGammaHalf());
  return ContFracHalf(x);
}
}  // namespace

double GammaSeries(double a, double x, double& gln) {
  gln = GammaLn(a);
  return SeriesWithLn(a, x, gln);
}

double GammaContFrac(double a, double x, double& gln) {
  gln = GammaLn(a);
  return ContFracScaled(a, x, -x + a * std::log(x) - gln);
}

double GammaP(double a, double x) {
  if (GammaArgsInvalid(a, x)) return -1;
  if (std::isinf(x)) return 1;  // the continued fraction would form 0 * inf
  double gln;
  if (x < a + 1) return GammaSeries(a, x, gln);
  return 1 - GammaContFrac(a, x, gln);
}

double GammaQ(double a, double x) {
  if (GammaArgsInvalid(a, x)) return -1;
  if (std::isinf(x)) return 0;
  double gln;
  if (x < a + 1) return 1 - GammaSeries(a, x, gln);
  return GammaContFrac(a, x, gln);
}

double Erf(double x) {
  if (std::isnan(x)) return x;
  return x < 0 ? -PHalf(x * x) : PHalf(x * x);
}

double Erfc(double x) {
  if (std::isnan(x)) return x;
  return x < 0 ? 1 + PHalf(x * x) : QHalf(x * x);
}

double RoundD(double x, int digits) {
  if (digits < 1 || digits > 18) RaiseNumberedError(-4, "work>>RoundD");
  if (std::isnan(x)) return x;
  if (std::isinf(x)) RaiseNumberedError(-4, "work>>RoundD");
  if (x == 0) return x;
  // Below the normal range the scaling by 10^(e-1) underflows; such values stay as they are.
  if (std::fabs(x) < DBL_MIN) return x;
  // Round the 18-digit decimal form of x to `digits` significant digits, ties to even, and
  // read the decimal result back: that is the double nearest to the rounded number.
  TDecimal d = DecimalDigits(x, 18);
  const std::string& s = d.digits;
  std::string kept = s.substr(0, digits);
  if (digits < 18) {
    const std::string rest = s.substr(digits);
    const bool above = rest[0] > '5' || (rest[0] == '5' && rest.find_first_not_of('0', 1) != std::string::npos);
    const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
    const bool up = above || (tie && (kept.back() - '0') % 2 == 1);
    if (up) {
      int i = digits - 1;
      while (i >= 0 && kept[i] == '9') kept[i--] = '0';
      if (i >= 0) {
        ++kept[i];
      } else {
        kept.insert(kept.begin(), '1');
        kept.pop_back();
        ++d.exponent;
      }
    }
  }
  std::string text = (d.negative ? "-0." : "0.") + kept + "e" + std::to_string(d.exponent);
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rounding up past the largest double (RoundD(1.7e308, 1) = 2e308): the nearest double is
  // infinite. from_chars leaves the value untouched there, which would give 0.
  if (read.ec == std::errc::result_out_of_range && d.exponent > 0)
    return d.negative ? -std::numeric_limits<double>::infinity()
                      : std::numeric_limits<double>::infinity();
  return value;
}

double RoundDAbove(double x, int digits, double threshold) {
  return std::fabs(x) > threshold ? RoundD(x, digits) : 0.0;
}

double TruncD(double x) { return std::trunc(x); }

std::string ReplaceDecimalSeparator(const std::string& text, char separator) {
  std::string s = text;
  for (char& c : s) {
    if (separator == '.') {
      if (c == ',') c = '.';
    } else if (c == '.') {
      c = separator;
    }
  }
  return s;
}

std::string NormalizeDecimalSeparator(const std::string& text) {
  return ReplaceDecimalSeparator(text, NumberLocale().decimalSeparator);
}

bool StrToIntSafe(const std::string& text, int& value) { return TextToInt(text, value); }

bool StrToFloatSafe(const std::string& text, double& value) {
  if (text.empty()) {
    value = 0;
    return false;
  }
  const char separator = NumberLocale().decimalSeparator;
  return TextToFloat(ReplaceDecimalSeparator(text, separator), separator, value);
}

double Pythag(double a, double b) {
  const double absa = std::fabs(a);
  const double absb = std::fabs(b);
  if (absa > absb) return absa * std::sqrt(1.0 + Sqr(absb / absa));
  return absb == 0.0 ? 0.0 : absb * std::sqrt(1.0 + Sqr(absa / absb));
}

uint32_t ContrastColor(uint32_t colour) {
  const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return (r >= 128 || g >= 128 || b >= 128) ? 0x000000u : 0xFFFFFFu;
}

void WarningMessage(const std::string& text) {
  Messages().ShowBox(TBoxKind::Warning, "Warning", text);
}

bool ConfirmMessage(const std::string& text) { return Messages().Confirm("Confirm", text); }

void PlainMessage(const std::string& text) { Messages().ShowBox(TBoxKind::Plain, "", text); }
