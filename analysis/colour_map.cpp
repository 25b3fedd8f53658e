#include "analysis/colour_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/format.h"
#include "numerics/services.h"

namespace {

// lo + (hi - lo) w as the exact real number, truncated toward zero and saturated at the ends
// of the 64-bit integer range, so the low byte is right for every weight up to that limit (a
// product in binary64 would lose the low bits above 2^53). w splits exactly into its whole
// part and its fraction; the fraction's product d f is rounded to p, and fma gives its exact
// error, which decides floor and ceiling where p lands on a whole number.
int64_t TruncatedChannel(int64_t lo, int64_t d, double w) {
  constexpr int64_t low = std::numeric_limits<int64_t>::min();
  constexpr int64_t high = std::numeric_limits<int64_t>::max();
  constexpr double beyond = 0x1p100;  // |d w| >= 2^100 lies outside the range whatever lo is
  if (d == 0) return lo;
  if (!(std::fabs(w) < beyond)) return (w > 0) == (d > 0) ? high : low;
  const double whole = std::trunc(w);
  const double fraction = w - whole;  // exact
  const __int128 base = lo + d * static_cast<__int128>(whole);
  const double p = static_cast<double>(d) * fraction;
  const double error = std::fma(static_cast<double>(d), fraction, -p);
  auto floorOf = static_cast<__int128>(std::floor(p));
  auto ceilOf = static_cast<__int128>(std::ceil(p));
  if (std::floor(p) == p && error < 0) --floorOf;
  if (std::ceil(p) == p && error > 0) ++ceilOf;
  // base + f >= 0 exactly when base + floor(f) >= 0, base being whole.
  const __int128 v = base + floorOf >= 0 ? base + floorOf : base + ceilOf;
  return v > high ? high : v < low ? low : static_cast<int64_t>(v);
}

uint32_t Channel(uint32_t lo, uint32_t hi, double w) {
  const int64_t d = static_cast<int64_t>(hi) - static_cast<int64_t>(lo);
  return static_cast<uint32_t>(TruncatedChannel(lo, d, w) & 0xFF);
}

double Weight(double value, double lo, double hi) {
  return hi == lo ? 0.5 : (value - lo) / (hi - lo);
}

}  // namespace

TColour Blend(TColour lo, TColour hi, double w) {
  if (std::isnan(w)) return lo;
  return MakeColour(Channel(RedOf(lo), RedOf(hi), w), Channel(GreenOf(lo), GreenOf(hi), w),
                    Channel(BlueOf(lo), BlueOf(hi), w));
}

TColourRanges ComputeColourRanges(const TColourMapInput& input, bool useImMax, double imMax) {
  TColourRanges r;
  if (input.points > 0 && input.Layers() > 0) {
    r.imLo = r.imHi = std::fabs(input.im[0][0]);
    r.reLo = r.reHi = input.re[0][0];
    for (int64_t l = 0; l < input.Layers(); ++l) {
      const double* re = input.re[static_cast<std::size_t>(l)];
      const double* im = input.im[static_cast<std::size_t>(l)];
      for (int64_t j = 0; j < input.points; ++j) {
        const double m = std::fabs(im[j]);
        if (m > r.imHi) r.imHi = m;
        if (m < r.imLo) r.imLo = m;
        if (re[j] > r.reHi) r.reHi = re[j];
        if (re[j] < r.reLo) r.reLo = re[j];
      }
    }
  }
  if (useImMax) r.imHi = std::fabs(imMax);
  return r;
}

TColourMapImage ColourMapPixels(const TColourMapInput& input, const TColourRanges& ranges,
                                const TColourPalette& palette, double imThreshold,
                                bool doubleSize) {
  TColourMapImage image;
  const int64_t scale = doubleSize ? 2 : 1;
  image.width = scale * input.points + 2;
  image.height = scale * input.Layers() + 2;
  // Black everywhere, then each point's pixels: the frame is what no point covers.
  image.rgb.assign(static_cast<std::size_t>(3 * image.width * image.height), 0);
  for (int64_t l = 0; l < input.Layers(); ++l) {
    const double* re = input.re[static_cast<std::size_t>(l)];
    const double* im = input.im[static_cast<std::size_t>(l)];
    for (int64_t j = 0; j < input.points; ++j) {
      const double m = std::fabs(im[j]);
      const TColour c = m > imThreshold
                            ? Blend(palette.imLo, palette.imHi, Weight(m, ranges.imLo, ranges.imHi))
                            : Blend(palette.reLo, palette.reHi, Weight(re[j], ranges.reLo, ranges.reHi));
      const uint8_t rgb[3] = {static_cast<uint8_t>(RedOf(c)), static_cast<uint8_t>(GreenOf(c)),
                              static_cast<uint8_t>(BlueOf(c))};
      for (int64_t dy = 0; dy < scale; ++dy) {
        uint8_t* row = image.rgb.data() + 3 * ((scale * l + 1 + dy) * image.width + scale * j + 1);
        for (int64_t dx = 0; dx < scale; ++dx) std::copy(rgb, rgb + 3, row + 3 * dx);
      }
    }
  }
  return image;
}

TTransferredRegion TransferRegion(int64_t downX, int64_t downY, int64_t x, int64_t y,
                                  bool doubleSize, bool keepSteps,
                                  const std::vector<const double*>& xOfLayer,
                                  const std::vector<double>& layerValues) {
  downX = PointOfPixel(downX, doubleSize);
  downY = PointOfPixel(downY, doubleSize);
  x = PointOfPixel(x, doubleSize);
  y = PointOfPixel(y, doubleSize);
  TTransferredRegion r;
  r.from = xOfLayer[static_cast<std::size_t>(downY - 1)][downX - 1];
  r.to = xOfLayer[static_cast<std::size_t>(y - 1)][x - 1];
  r.from2 = layerValues[static_cast<std::size_t>(downY - 1)];
  r.to2 = layerValues[static_cast<std::size_t>(y - 1)];
  r.stepsChanged = !keepSteps;
  if (!keepSteps) {
    r.steps = static_cast<double>(x - downX + 1);
    r.steps2 = static_cast<double>(y - downY + 1);
  }
  return r;
}

std::string FormatUpToSixDecimals(double x, char separator) {
  if (!std::isfinite(x)) return FloatToStr(x, separator);
  std::string text = FormatFixed(x, 6, separator);
  const std::size_t dot = text.find(separator);
  if (dot != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == separator) text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string ClickCompositionText(const std::vector<std::string>& names,
                                 const std::vector<double>& concentrations, double re, double im) {
  std::string text = "Mouse-Click Composition\n\n";
  for (std::size_t i = 0; i < names.size() && i < concentrations.size(); ++i)
    text += names[i] + " = " + FloatToStr(concentrations[i]) + " mM\n";
  const char separator = NumberLocale().decimalSeparator;
  text += "\nReal Part = " + FormatUpToSixDecimals(std::fabs(re), separator);
  text += "\nImaginary Part = " + FormatUpToSixDecimals(std::fabs(im), separator);
  return text;
}
