#include <gtest/gtest.h>

#include <locale>

#include "numerics/services.h"

namespace {

// A C++ locale whose decimal point is `point`, whatever locales the machine has installed.
class TPointFacet : public std::numpunct<char> {
 public:
  explicit TPointFacet(char point) : point(point) {}

 protected:
  char do_decimal_point() const override { return point; }

 private:
  char point;
};

std::locale LocaleWithPoint(char point) {
  return std::locale(std::locale::classic(), new TPointFacet(point));
}

// Where the program decides its list separator: the exports split cells at it, so it must
// never equal the decimal separator.
TEST(NumberLocale, ListSeparatorFollowsTheDecimalSeparator) {
  struct TCase {
    char point;       // the locale's decimal point
    char decimal;     // what the program uses
    char list;
  };
  const TCase cases[] = {
      {'.', '.', ','},
      {',', ',', ';'},
      {'\'', '\'', ','},
      {'\xD9', '.', ','},  // a byte of a character outside ASCII cannot stand alone
      {'\0', '.', ','},
  };
  for (const TCase& c : cases) {
    const TNumberLocale fromLocale = NumberLocaleOf(LocaleWithPoint(c.point));
    EXPECT_EQ(fromLocale.decimalSeparator, c.decimal) << int(c.point);
    EXPECT_EQ(fromLocale.listSeparator, c.list) << int(c.point);
    EXPECT_NE(fromLocale.decimalSeparator, fromLocale.listSeparator);
  }
  EXPECT_EQ(NumberLocaleFor(',').listSeparator, ';');
  EXPECT_EQ(NumberLocaleFor('.').listSeparator, ',');
  EXPECT_EQ(NumberLocaleOf(std::locale::classic()).decimalSeparator, '.');
}

}  // namespace
