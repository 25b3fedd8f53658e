/*
 * Converts between the windows' texts and numbers through the numerics functions, turning a text
 * that fails to parse into an exception that quotes it.
 */
#include "ui/main/number_text.h"

#include "numerics/format.h"
#include "numerics/services.h"
#include "numerics/work.h"

double StrToFloat(const QString& text) {
  const std::string s = text.toStdString();
  double value = 0;
  if (!TextToFloat(s, NumberLocale().decimalSeparator, value))
    throw TConversionError("'" + s + "' is not a valid floating point value");
  return value;
}

QString FloatText(double x) { return QString::fromStdString(FloatToStr(x)); }

std::string RoundDToStr(double x, int digits) { return FloatToStr(RoundD(x, digits)); }
