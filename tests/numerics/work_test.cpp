#include "numerics/work.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include "numerics/errors.h"
#include "support/recorders.h"
#include "support/raises.h"

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double eps = std::numeric_limits<double>::epsilon();

// The series and the continued fraction stop once a step changes the result by less than
// 3e-7 of it. Against the C library the worst relative errors seen are 3.6e-8 for Erf and
// 3.0e-7 for Erfc and for P and Q with a <= 30, all next to the switch at x = a + 1. For larger
// a the 100-step limit rather than the tolerance bounds them (about 1e-6 at a = 300).
constexpr double stopTolerance = 3e-7;
constexpr double erfTol = stopTolerance / 3;
constexpr double gammaTol = 1.5 * stopTolerance;
// The six-term Lanczos sum: worst seen 4e-13 of max(1, |ln Γ|) for 0.001 <= x <= 1e6.
constexpr double lanczosTol = 2e-12;

const std::string roundDError = "(work>>RoundD): " + std::string(NumberedErrorText(-4));

// Distance in units in the last place; the same double gives 0.
int64_t UlpDistance(double a, double b) {
  auto ordered = [](double x) {
    int64_t i;
    std::memcpy(&i, &x, sizeof i);
    return i < 0 ? std::numeric_limits<int64_t>::min() - i : i;
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// The largest error seen and where; a NaN error sticks, so that it fails the comparison.
struct TWorst {
  double error = 0, at = 0;
  void Add(double e, double x) {
    if (std::isnan(error)) return;
    if (!(e <= error)) error = e, at = x;
  }
};

double Relative(double value, double reference) {
  return std::fabs(value - reference) / std::fabs(reference);
}

// Reference Q(a, x) from closed forms, independent of the series and the continued fraction:
// Q(n, x) = e^-x Σ_{k<n} x^k / k! and Q(n + 1/2, x) = erfc(√x) + Σ_{k<n} x^(k+1/2) e^-x / Γ(k+3/2).
long double ReferenceQ(double a, double x) {
  const long double lx = std::log(static_cast<long double>(x));
  const bool half = a != std::floor(a);
  long double q = half ? std::erfc(std::sqrt(static_cast<long double>(x))) : 0.0L;
  for (long double k = half ? 0.5L : 0.0L; k < a; k += 1)
    q += std::exp(-x + k * lx - std::lgamma(k + 1));
  return q;
}

// Reference P(a, x): the power series Σ_k x^(a+k) e^-x / Γ(a+k+1), summed to long double
// precision where P is small, else 1 - Q.
long double ReferenceP(double a, double x) {
  if (x >= a + 1) return 1 - ReferenceQ(a, x);
  long double term =
      std::exp(a * std::log(static_cast<long double>(x)) - x - std::lgamma(a + 1.0L));
  long double sum = 0;
  for (long double k = 1; term > sum * 1e-21L; k += 1) {
    sum += term;
    term *= x / (a + k);
  }
  return sum;
}

}  // namespace

TEST(SpecialFunctions, ErfAndErfcAgainstTheCLibrary) {
  TWorst erf, erfc;
  for (double x = -6; x <= 26.5; x += 0.0007) {
    EXPECT_EQ(Erf(-x), -Erf(x));
    if (x != 0) erf.Add(Relative(Erf(x), std::erf(x)), x);
    erfc.Add(Relative(Erfc(x), std::erfc(x)), x);
  }
  // Small arguments, as long as x² is a normal number.
  for (double x = 1e-150; x < 1e-2; x *= 1.7) {
    erf.Add(Relative(Erf(x), std::erf(x)), x);
    erfc.Add(Relative(Erfc(x), std::erfc(x)), x);
  }
  EXPECT_LT(erf.error, erfTol) << "at " << erf.at;
  EXPECT_LT(erfc.error, gammaTol) << "at " << erfc.at;
  // Past x = 26.55 erfc is below the normal range.
  for (double x = 26.6; x < 40; x += 0.1) {
    EXPECT_GE(Erfc(x), 0) << x;
    EXPECT_LT(Erfc(x), DBL_MIN) << x;
    EXPECT_EQ(Erf(x), 1) << x;
  }
}

TEST(SpecialFunctions, ErfEdgeCases) {
  EXPECT_EQ(Erf(0), 0);
  EXPECT_EQ(Erfc(0), 1);
  EXPECT_EQ(Erfc(-1), 1 + Erf(1));
  EXPECT_LT(std::fabs(Erf(1) - 0.8427008), 5e-8);
  EXPECT_TRUE(std::isnan(Erf(notANumber)));
  EXPECT_TRUE(std::isnan(Erfc(notANumber)));
}

// Arguments whose square overflows must still give the limits.
TEST(SpecialFunctions, InfiniteArguments) {
  struct Case {
    double x, erf, erfc;
  } cases[] = {{infinity, 1, 0}, {-infinity, -1, 2}, {1e200, 1, 0}, {-1e200, -1, 2}};
  for (const Case& c : cases) {
    EXPECT_EQ(Erf(c.x), c.erf) << c.x;
    EXPECT_EQ(Erfc(c.x), c.erfc) << c.x;
  }
  EXPECT_EQ(GammaP(1, infinity), 1);
  EXPECT_EQ(GammaQ(1, infinity), 0);
}

TEST(SpecialFunctions, IncompleteGammaAgainstClosedForms) {
  for (double a : {0.5, 1.0, 1.5, 2.0, 3.5, 5.0, 10.0, 10.5, 30.0}) {
    TWorst p, q;
    for (double x = 1e-8; x < 700; x *= 1.01) {
      const long double refP = ReferenceP(a, x), refQ = ReferenceQ(a, x);
      if (refP > 1e-290L) p.Add(Relative(GammaP(a, x), static_cast<double>(refP)), x);
      if (refQ > 1e-290L) q.Add(Relative(GammaQ(a, x), static_cast<double>(refQ)), x);
    }
    EXPECT_LT(p.error, gammaTol) << "P, a = " << a << ", x = " << p.at;
    EXPECT_LT(q.error, gammaTol) << "Q, a = " << a << ", x = " << q.at;
  }
  double gln = 0;
  GammaSeries(2.5, 1.0, gln);
  EXPECT_EQ(gln, GammaLn(2.5));
  GammaContFrac(2.5, 9.0, gln);
  EXPECT_EQ(gln, GammaLn(2.5));
}

TEST(SpecialFunctions, IncompleteGammaArguments) {
  struct Case {
    double a, x, p, q;
  } cases[] = {
      {0.5, -1, -1, -1},       {0, 1, -1, -1}, {-1, 1, -1, -1}, {notANumber, 1, -1, -1},
      {1, notANumber, -1, -1}, {0.5, 0, 0, 1}, {3, 0, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GammaP(c.a, c.x), c.p) << c.a << " " << c.x;
    EXPECT_EQ(GammaQ(c.a, c.x), c.q) << c.a << " " << c.x;
  }
}

TEST(SpecialFunctions, GammaLnAgainstTheCLibrary) {
  TWorst worst;
  for (double x = 1e-3; x < 1e6; x *= 1.01)
    worst.Add(std::fabs(GammaLn(x) - std::lgamma(x)) / std::max(1.0, std::fabs(std::lgamma(x))), x);
  EXPECT_LT(worst.error, lanczosTol) << "at " << worst.at;
}

TEST(RoundD, SignificantDigits) {
  const double subnormal = 1.23456e-310;
  const double tiniest = std::numeric_limits<double>::denorm_min();
  struct Case {
    double x;
    int digits;
    double rounded;
  } cases[] = {
      {123.456, 2, 120},
      {-0.012345, 3, -0.0123},
      {0, 5, 0},
      {2.5, 1, 2},  // ties go to the even digit
      {3.5, 1, 4},
      {-2.5, 1, -2},
      {250, 1, 200},
      {350, 1, 400},
      {9.96, 2, 10},  // rounding up carries into the exponent
      {-0.000999951, 4, -0.001},
      {1.0 / 3, 4, 0.3333},
      {2.0 / 3, 1, 0.7},
      {-123456789012345678.0, 5, -1.2346e17},
      {0.1, 18, 0.1},
      {1e300, 1, 1e300},
      {DBL_MAX, 17, DBL_MAX},
      // Rounded past the largest double: the nearest double is infinite, not 0.
      {DBL_MAX, 1, infinity},
      {-1.5e308, 1, -infinity},
      {9.6e307, 1, 1e308},
      {DBL_MIN, 3, 2.23e-308},
      // Subnormal values are given back as they are.
      {subnormal, 2, subnormal},
      {-subnormal, 18, -subnormal},
      {tiniest, 1, tiniest},
      {-tiniest, 5, -tiniest},
  };
  for (const Case& c : cases)
    EXPECT_LE(UlpDistance(RoundD(c.x, c.digits), c.rounded), 1)
        << c.x << " to " << c.digits << " gave " << RoundD(c.x, c.digits);
  for (int digits = 1; digits <= 18; ++digits) EXPECT_TRUE(std::isnan(RoundD(notANumber, digits)));
}

// Seventeen significant digits tell every double apart, so rounding to them keeps it.
TEST(RoundD, SeventeenDigitsKeepEveryDouble) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-300, 300);
  for (int i = 0; i < 2000; ++i) {
    const double x = std::ldexp(mantissa(rng), exponent(rng));
    EXPECT_LE(UlpDistance(RoundD(x, 17), x), 1) << x;
  }
}

TEST(RoundD, Errors) {
  struct Case {
    double x;
    int digits;
  } cases[] = {{1, 0}, {1, 19}, {1, -1}, {infinity, 3}, {-infinity, 3}, {notANumber, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Raised([&] { RoundD(c.x, c.digits); }), roundDError) << c.x << " " << c.digits;
}

TEST(RoundD, AboveThreshold) {
  struct Case {
    double x;
    int digits;
    double threshold, result;
  } cases[] = {
      {1e-20, 3, 1e-15, 0}, {1e-20, 3, 0, 1e-20}, {-123.456, 2, 100, -120},
      {100, 2, 100, 0},     {0.5, 0, 1, 0},  // not rounded, so the digit count is not checked
  };
  for (const Case& c : cases)
    EXPECT_EQ(RoundDAbove(c.x, c.digits, c.threshold), c.result) << c.x << " " << c.threshold;
  EXPECT_EQ(Raised([] { RoundDAbove(5, 0, 1); }), roundDError);
}

TEST(TruncD, TowardZero) {
  struct Case {
    double x, truncated;
  } cases[] = {
      {-2.7, -2},
      {2.7, 2},
      {-0.5, 0},
      {0.999999999999, 0},
      {4503599627370495.5, 4503599627370495.0},
      {1e20, 1e20},  // beyond every integer type
      {-1e20, -1e20},
      {infinity, infinity},
      {-infinity, -infinity},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncD(c.x), c.truncated) << c.x;
  EXPECT_TRUE(std::isnan(TruncD(notANumber)));
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::nearbyint(2.5), 2);
}

TEST(TextToNumber, StrToFloatSafe) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  } cases[] = {
      {"", false, 0},
      {"abc", false, 0},
      {"2,5", true, 2.5},
      {"2.5", true, 2.5},
      {"-1.25e-3", true, -1.25e-3},
      {"1e3", true, 1000},
      {"-0", true, -0.0},
      {"1.5x", false, 0},
      {"1,5,3", false, 0},
      {"0x10", false, 0},
      {"nan", false, 0},
      {"NaN", false, 0},
      {"NAN", false, 0},
      {"-nan", false, 0},
      {"nan(1)", false, 0},
      {"inf", false, 0},
      {"-inf", false, 0},
      {"+inf", false, 0},
      {"INF", false, 0},
      {"Infinity", false, 0},
      {"-infinity", false, 0},
  };
  for (char separator : {'.', ','}) {
    TScopedLocale locale(separator);
    for (const Case& c : cases) {
      double value = 99;
      EXPECT_EQ(StrToFloatSafe(c.text, value), c.ok) << c.text << " with " << separator;
      EXPECT_EQ(value, c.value) << c.text << " with " << separator;
      EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.text;
    }
  }
}

TEST(TextToNumber, StrToIntSafe) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"42", true, 42},
      {"-7", true, -7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"", false, 0},
      {"abc", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"1,5", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
  };
  for (const Case& c : cases) {
    int value = 99;
    EXPECT_EQ(StrToIntSafe(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(TextToNumber, DecimalSeparators) {
  EXPECT_EQ(ReplaceDecimalSeparator("1,5;2.5", '.'), "1.5;2.5");
  EXPECT_EQ(ReplaceDecimalSeparator("1,5;2.5", ','), "1,5;2,5");
  TScopedLocale locale(',');
  EXPECT_EQ(NormalizeDecimalSeparator("3.25"), "3,25");
}

TEST(SmallHelpers, SignsPythagAndContrast) {
  EXPECT_EQ(Sign(-3, 0), 3);
  EXPECT_EQ(Sign(3, -1), -3);
  EXPECT_EQ(Sign3(-3, 0), 0);
  EXPECT_EQ(Sign3(-3, 2), 3);
  EXPECT_EQ(Sign3(3, -2), -3);
  struct Case {
    double a, b, hypot;
  } cases[] = {
      {3, 4, 5},
      {-4, 3, 5},
      {0, 0, 0},
      {-3, 0, 3},
      {0, -2, 2},
      {1e300, 1e300, std::sqrt(2.0) * 1e300},
      {3e-300, 4e-300, 5e-300},
  };
  for (const Case& c : cases)
    EXPECT_LT(std::fabs(Pythag(c.a, c.b) - c.hypot), 2 * eps * c.hypot + DBL_MIN)
        << c.a << " " << c.b;
  EXPECT_EQ(ContrastColor(0x000000), 0xFFFFFFu);
  EXPECT_EQ(ContrastColor(0x7F7F7F), 0xFFFFFFu);
  EXPECT_EQ(ContrastColor(0x000080), 0u);
  EXPECT_EQ(ContrastColor(0x008000), 0u);
  EXPECT_EQ(ContrastColor(0x800000), 0u);
  EXPECT_EQ(ContrastColor(0xFF7F7F7F), 0xFFFFFFu);  // the top byte is not a component
}

TEST(Dialogs, BoxesGoThroughTheMessageService) {
  TRecordingMessages rec;
  WarningMessage("careful");
  PlainMessage("plain");
  rec.confirmAnswer = true;
  EXPECT_TRUE(ConfirmMessage("yes?"));
  rec.confirmAnswer = false;
  EXPECT_FALSE(ConfirmMessage("no?"));
  ASSERT_EQ(rec.boxes.size(), 4u);
  EXPECT_EQ(rec.boxes[0].kind, TBoxKind::Warning);
  EXPECT_EQ(rec.boxes[0].text, "careful");
  EXPECT_EQ(rec.boxes[1].kind, TBoxKind::Plain);
  EXPECT_EQ(rec.boxes[1].caption, "");
  EXPECT_EQ(rec.boxes[1].text, "plain");
  EXPECT_EQ(rec.boxes[3].text, "no?");
}
