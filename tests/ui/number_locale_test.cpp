#include <gtest/gtest.h>

#include <QLocale>

#include "ui/main/qt_services.h"

namespace {

// The GUI's regional format: the decimal sign of the Qt locale and the core's list separator
// for it. Qt carries its own locale data, so every case runs whatever the machine has.
TEST(QtNumberLocale, DecimalSignOfTheLocaleAndItsListSeparator) {
  struct TCase {
    QLocale locale;
    char decimal, list;
  };
  const TCase cases[] = {
      {QLocale(QLocale::English, QLocale::UnitedStates), '.', ','},
      {QLocale(QLocale::German, QLocale::Germany), ',', ';'},
      {QLocale(QLocale::French, QLocale::France), ',', ';'},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), '.', ','},
      {QLocale::c(), '.', ','},
  };
  for (const TCase& c : cases) {
    const TNumberLocale n = NumberLocaleOf(c.locale);
    EXPECT_EQ(n.decimalSeparator, c.decimal) << c.locale.name().toStdString();
    EXPECT_EQ(n.listSeparator, c.list) << c.locale.name().toStdString();
  }
  // A decimal sign outside ASCII (Arabic, U+066B) falls back to the point.
  const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
  if (arabic.decimalPoint().size() != 1 || arabic.decimalPoint()[0].unicode() >= 127) {
    EXPECT_EQ(NumberLocaleOf(arabic).decimalSeparator, '.');
    EXPECT_EQ(NumberLocaleOf(arabic).listSeparator, ',');
  }
}

}  // namespace
