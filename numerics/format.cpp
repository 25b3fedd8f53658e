/*
 * Converts numbers to text and back around an explicit decimal separator. On the way out,
 * DecimalDigits splits a finite value into sign, digits and a power of ten. FloatToStr then drops
 * trailing zeros, while FormatFixed and FormatScientific cut the digits with RoundHalfUp before
 * they place the point; NaN and infinities leave earlier through NonFinite. On the way in,
 * TextToFloat copies the accepted characters into a plain text with '.' and lets from_chars
 * convert that, so the result does not depend on the regional settings.
 */
#include "numerics/format.h"

#include <charconv>
#include <cmath>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <system_error>

#include "numerics/services.h"

TDecimal DecimalDigits(double x, int significant) {
  TDecimal d;
  d.negative = std::signbit(x);
  if (x == 0) {
    d.digits = "0";
    return d;
  }
  char buf[64];
  // The precision counts the digits after the first one, hence significant - 1. 1234.5 with 6
  // digits is written "1.23450e+03".
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific,
                         significant - 1);
  std::string_view s(buf, r.ptr - buf);  // d.ddde±xx
  const auto ePos = s.find('e');
  for (char c : s.substr(0, ePos))
    if (c != '.') d.digits += c;
  // The written exponent belongs to d.ddd, the stored one to 0.dddd, hence the + 1: "1.23450e+03"
  // gives digits "123450" and exponent 4.
  d.exponent = std::atoi(std::string(s.substr(ePos + 1)).c_str()) + 1;
  return d;
}

namespace {

// Rounds a digit string half away from zero so that `keep` digits remain; a carry that adds
// a leading digit raises the exponent and leaves keep + 1 digits.
void RoundHalfUp(TDecimal& d, int keep) {
  if (keep < 0) {
    d.digits = "0";
    d.exponent += -keep;  // every digit rounds away below the last kept place
    return;
  }
  if (static_cast<int>(d.digits.size()) <= keep) {
    d.digits.append(keep - d.digits.size(), '0');
    return;
  }
  // With keep 0 the first digit alone decides. 0.0006 at 3 decimals has exponent -3 and keep 0;
  // its '6' rounds up to the single digit "1" with exponent -2, which FormatFixed writes as
  // "0.001".
  const bool up = d.digits[keep] >= '5';
  d.digits.resize(keep);
  if (!up) return;
  int i = keep - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits.insert(d.digits.begin(), '1');
    ++d.exponent;
  }
}

// Expects a value that has already failed isfinite; a finite positive one would come back as
// "INF". The sign of a NaN is dropped.
std::string NonFinite(double x) {
  if (std::isnan(x)) return "NAN";
  return x < 0 ? "-INF" : "INF";
}

}  // namespace

std::string FloatToStr(double x, char separator) {
  if (!std::isfinite(x)) return NonFinite(x);
  // Catches negative zero too, which would otherwise be written with a sign.
  if (x == 0) return "0";
  // Fifteen digits hide binary residue: 0.1 + 0.2 gives fifteen digits "300...0" and, without the
  // zeros, "0.3".
  TDecimal d = DecimalDigits(x, 15);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  std::string out = d.negative ? "-" : "";
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent > 15 || d.exponent < -3) {
    out += d.digits[0];
    if (n > 1) {
      out += separator;
      out += d.digits.substr(1);
    }
    out += 'E';
    out += std::to_string(d.exponent - 1);
  } else if (d.exponent <= 0) {
    // 0.00012 has digits "12" and exponent -3, so three zeros follow the separator.
    out += '0';
    out += separator;
    out.append(-d.exponent, '0');
    out += d.digits;
  } else if (d.exponent >= n) {
    out += d.digits;
    // Restores the integer zeros stripped above: 1200 is held as "12" with exponent 4 and gets two
    // back.
    out.append(d.exponent - n, '0');
  } else {
    out += d.digits.substr(0, d.exponent);
    out += separator;
    out += d.digits.substr(d.exponent);
  }
  return out;
}

std::string FloatToStr(double x) { return FloatToStr(x, NumberLocale().decimalSeparator); }

std::string FormatFixed(double x, int decimals, char separator) {
  if (!std::isfinite(x)) return NonFinite(x);
  TDecimal d = DecimalDigits(x, 18);
  if (x == 0) d.exponent = 1;
  // The digits before the point plus the decimals are kept. 0.125 at 2 decimals has exponent 0,
  // keeps 2 digits and becomes "0.13".
  RoundHalfUp(d, d.exponent + decimals);
  bool allZero = true;
  for (char c : d.digits) allZero = allZero && c == '0';
  // Digits before the point: exponent of them (at least one "0").
  std::string intPart, fracPart;
  if (d.exponent > 0) {
    intPart = d.digits.substr(0, std::min<size_t>(d.exponent, d.digits.size()));
    intPart.append(d.exponent - intPart.size(), '0');
    fracPart = d.digits.size() > static_cast<size_t>(d.exponent) ? d.digits.substr(d.exponent) : "";
  } else {
    intPart = "0";
    fracPart = std::string(-d.exponent, '0') + (allZero ? "" : d.digits);
  }
  while (intPart.size() > 1 && intPart[0] == '0') intPart.erase(0, 1);
  if (intPart.empty()) intPart = "0";
  fracPart.resize(decimals, '0');
  // The sign is decided after rounding, so -0.0004 at 3 decimals gives "0.000" without a minus.
  std::string out = (d.negative && !allZero) ? "-" : "";
  out += intPart;
  if (decimals > 0) {
    out += separator;
    out += fracPart;
  }
  return out;
}

std::string FormatScientific(double x, int decimals, int exponentDigits, char separator) {
  if (!std::isfinite(x)) return NonFinite(x);
  std::string out = std::signbit(x) && x != 0 ? "-" : "";
  int exponent = 0;
  std::string digits(decimals + 1, '0');
  if (x != 0) {
    TDecimal d = DecimalDigits(x, 18);
    RoundHalfUp(d, decimals + 1);
    // Cuts off the extra digit a carry leaves. 9.996 at 2 decimals rounds to "1000" with exponent
    // 2, which becomes "1.00e+01".
    digits = d.digits.substr(0, decimals + 1);
    exponent = d.exponent - 1;
  }
  out += digits[0];
  if (decimals > 0) {
    out += separator;
    out += digits.substr(1);
  }
  out += 'e';
  out += exponent < 0 ? '-' : '+';
  std::string e = std::to_string(std::abs(exponent));
  // Pads but does not cut: with exponentDigits 2, 1e100 still ends in "e+100".
  if (static_cast<int>(e.size()) < exponentDigits) e.insert(0, exponentDigits - e.size(), '0');
  out += e;
  return out;
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Stores 0 first and the result after the last check, so a failed conversion leaves value at 0.
bool TextToFloat(std::string_view text, char separator, double& value) {
  value = 0;
  std::string_view s = Trim(text);
  std::string plain;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    // A leading '+' is dropped because from_chars does not accept one there, though it does in the
    // exponent.
    if (s[i] == '-') plain += '-';
    ++i;
  }
  int mantissaDigits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (IsDigit(s[i])) {
      ++mantissaDigits;
      plain += s[i];
    } else if (s[i] == separator && !point) {
      point = true;
      plain += '.';
    } else {
      break;
    }
  }
  // Refuses texts such as "-" or a lone separator; digits on one side of the separator are enough.
  if (mantissaDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    int exponentDigits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++exponentDigits) plain += s[i];
    if (exponentDigits == 0) return false;
  }
  if (i != s.size()) return false;
  double v = 0;
  auto r = std::from_chars(plain.data(), plain.data() + plain.size(), v);
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars refuses subnormal results as well as overflow; read those in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const double probe = strtod_l(plain.c_str(), nullptr, cLocale);
    // Overflow reads as infinity and fails, while a result too small for a normal double stays
    // finite and is accepted.
    if (!std::isfinite(probe)) return false;
    v = probe;
  } else if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool TextToInt(std::string_view text, int& value) {
  value = 0;
  std::string_view s = Trim(text);
  // One sign at most: from_chars takes a '-' itself, so a '+' before it must be refused here.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) return false;
  }
  if (s.empty()) return false;
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end pointer check refuses trailing characters as in "12a"; 2147483648 fails through the
  // error code.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  value = v;
  return true;
}
