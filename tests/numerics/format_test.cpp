/*
 * Pins down how doubles become text and how text becomes numbers. The formatters take the decimal
 * separator as an argument, so no locale has to be set up here. The parsers report success through
 * their return value and hand the number back through a reference, and both directions are checked
 * against tables of exact results.
 */
#include "numerics/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// The general format keeps 15 significant digits, so 0.1 + 0.2 prints as 0.3. It turns to exponent
// form from 1e15 upward and below 1e-4, and that exponent has neither a plus sign nor leading
// zeros.
TEST(FloatToStr, GeneralFormat) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {-2.5, "-2.5"},
      {123.456, "123.456"},
      {0.1 + 0.2, "0.3"},
      {1.0 / 3, "0.333333333333333"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {0.00001, "1E-5"},
      {1.5e-7, "1.5E-7"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {-1.25e-300, "-1.25E-300"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.x, '.'), c.text) << c.x;
  EXPECT_EQ(FloatToStr(-2.5, ','), "-2,5");
  EXPECT_EQ(FloatToStr(1.5e-7, ','), "1,5E-7");
}

TEST(FormatPatterns, FixedAndScientific) {
  EXPECT_EQ(FormatFixed(5.4, 1, '.'), "5.4");
  EXPECT_EQ(FormatFixed(0.00049, 3, '.'), "0.000");
  EXPECT_EQ(FormatFixed(0.0005, 3, '.'), "0.001");
  // Rounding may carry into a new digit: 999.9996 becomes 1000.000 at three decimals.
  EXPECT_EQ(FormatFixed(999.9996, 3, ','), "1000,000");
  EXPECT_EQ(FormatFixed(1.5, 0, '.'), "2");
  EXPECT_EQ(FormatFixed(123.456789, 5, '.'), "123.45679");
  EXPECT_EQ(FormatScientific(0, 5, 2, '.'), "0.00000e+00");
  EXPECT_EQ(FormatScientific(-1.234567e-12, 5, 2, '.'), "-1.23457e-12");
  // The mantissa rounds up to 10.00, so it must be rescaled to 1.00 and the exponent raised by
  // one.
  EXPECT_EQ(FormatScientific(9.9999999, 2, 2, '.'), "1.00e+01");
  // The third argument is a minimum: 100 still gets its three exponent digits.
  EXPECT_EQ(FormatScientific(1e100, 2, 2, '.'), "1.00e+100");
}

TEST(TextToFloat, StrictWholeText) {
  struct Case {
    const char* text;
    char sep;
    bool ok;
    double value;
  } cases[] = {
      {"1.5", '.', true, 1.5},     {" -2.5e3 ", '.', true, -2500},
      {"+7", '.', true, 7},        {".5", '.', true, 0.5},
      {"5.", '.', true, 5},        {"1,5", ',', true, 1.5},
      {"1,5", '.', false, 0},      {"1.5", ',', false, 0},
      {"1e-310", '.', true, 1e-310}, {"1e400", '.', false, 0},
      {"", '.', false, 0},         {"-", '.', false, 0},
      {"e5", '.', false, 0},       {"1e", '.', false, 0},
      {"1.2.3", '.', false, 0},    {"nan", '.', false, 0},
      {"NaN", '.', false, 0},      {"inf", '.', false, 0},
      {"-Infinity", '.', false, 0}, {"0x10", '.', false, 0},
      {"12abc", '.', false, 0},    {"1 000", '.', false, 0},
  };
  for (const auto& c : cases) {
    // 99 matches no expected value, so a refused text must really write 0 and not leave the
    // variable alone.
    double v = 99;
    EXPECT_EQ(TextToFloat(c.text, c.sep, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}

// Blanks around the number and one leading sign are accepted. 2147483648 is one above the largest
// int and must be refused, not wrapped.
TEST(TextToInt, StrictWholeText) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"42", true, 42},      {" -7 ", true, -7},        {"+3", true, 3},
      {"2147483647", true, 2147483647}, {"2147483648", false, 0},
      {"1.0", false, 0},     {"", false, 0},            {"++3", false, 0},
      {"+-3", false, 0},     {"-+3", false, 0},         {"--3", false, 0},
      {"+", false, 0},
      {"abc", false, 0},
  };
  for (const auto& c : cases) {
    int v = 99;
    EXPECT_EQ(TextToInt(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
}
