#pragma once
// The colour map of a 2D scan: one pixel (or 2 x 2 block) per scan point, the points of
// variable 1 from left to right and the layers of variable 2 from top to bottom, in a black
// one-pixel frame. A point whose chosen eigenvalue has an imaginary magnitude above the
// threshold takes its colour from the imaginary palette by that magnitude, any other point
// from the real palette by its real part.

#include <cstdint>
#include <string>
#include <vector>

// 0x00BBGGRR: red in the low byte, then green, then blue.
using TColour = uint32_t;

constexpr TColour MakeColour(uint32_t red, uint32_t green, uint32_t blue) {
  return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}
constexpr uint32_t RedOf(TColour c) { return c & 0xFF; }
constexpr uint32_t GreenOf(TColour c) { return (c >> 8) & 0xFF; }
constexpr uint32_t BlueOf(TColour c) { return (c >> 16) & 0xFF; }

// Per channel lo + (hi - lo) w, truncated toward zero and kept to its low 8 bits, so a weight
// outside 0..1 wraps. The sum is formed exactly; beyond the 64-bit integer range it saturates
// at that range's end. A NaN weight gives lo.
TColour Blend(TColour lo, TColour hi, double w);

struct TColourPalette {
  TColour imLo = MakeColour(255, 255, 0);  // yellow
  TColour imHi = MakeColour(255, 0, 0);    // red
  TColour reLo = MakeColour(26, 26, 26);
  TColour reHi = MakeColour(239, 239, 239);
};

struct TColourRanges {
  double imLo = 0, imHi = 0;  // of |Im|
  double reLo = 0, reHi = 0;  // of Re
};

// The chosen eigenvalue's arrays of a 2D result: re[l][j] and im[l][j] are its real and
// imaginary parts at layer l + 1, point j + 1 (each pointer addresses `points` values).
struct TColourMapInput {
  int64_t points = 0;
  std::vector<const double*> re;
  std::vector<const double*> im;
  int64_t Layers() const { return static_cast<int64_t>(re.size()); }
};

// Smallest and largest |Im| and Re over all points, starting from layer 1, point 1; with
// useImMax, imHi is |imMax| instead. An empty input gives zeros.
TColourRanges ComputeColourRanges(const TColourMapInput& input, bool useImMax, double imMax);

struct TColourMapImage {
  int64_t width = 0, height = 0;
  std::vector<uint8_t> rgb;  // row after row, three bytes (red, green, blue) a pixel
  TColour Pixel(int64_t x, int64_t y) const {
    const std::size_t at = 3 * static_cast<std::size_t>(y * width + x);
    return MakeColour(rgb[at], rgb[at + 1], rgb[at + 2]);
  }
};

// Width points + 2 and height layers + 2, or 2 points + 2 and 2 layers + 2 in double size.
TColourMapImage ColourMapPixels(const TColourMapInput& input, const TColourRanges& ranges,
                                const TColourPalette& palette, double imThreshold,
                                bool doubleSize);

// The scan point (1-based) of a pixel coordinate of the inner area.
inline int64_t PointOfPixel(int64_t v, bool doubleSize) {
  return doubleSize ? (v - 1) / 2 + 1 : v;
}

// The ranges that a drag from (downX, downY) to (x, y), pixels of the inner area, gives the
// scan window. xOf(layer, point) is the x of a point of a layer, both 1-based.
struct TTransferredRegion {
  double from = 0, to = 0, from2 = 0, to2 = 0;
  bool stepsChanged = false;  // unless the steps are kept
  double steps = 0, steps2 = 0;
};
TTransferredRegion TransferRegion(int64_t downX, int64_t downY, int64_t x, int64_t y,
                                  bool doubleSize, bool keepSteps,
                                  const std::vector<const double*>& xOfLayer,
                                  const std::vector<double>& layerValues);

// The text of a click: "Mouse-Click Composition", one line per BGE constituent with its
// concentration (mM), then |Re| and |Im| of the chosen eigenvalue with up to six decimals.
std::string ClickCompositionText(const std::vector<std::string>& names,
                                 const std::vector<double>& concentrations, double re, double im);

// The pattern "0.######": up to six decimals, trailing zeros dropped.
std::string FormatUpToSixDecimals(double x, char separator);
