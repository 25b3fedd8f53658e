#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "analysis/colour_map.h"
#include "support/recorders.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct TRgb {
  uint32_t r, g, b;
};

TColour Rgb(const TRgb& c) { return MakeColour(c.r, c.g, c.b); }

// Two layers of three points, with the ranges and colours worked out by hand below.
struct TSynthetic {
  std::vector<double> re1{-10, 0, 10}, im1{0, 1, 4};
  std::vector<double> re2{5, kNaN, 5}, im2{2, 0, 1e-9};
  TColourMapInput Input() const {
    TColourMapInput in;
    in.points = 3;
    in.re = {re1.data(), re2.data()};
    in.im = {im1.data(), im2.data()};
    return in;
  }
};

}  // namespace

TEST(ColourMap, BlendByHand) {
  const TColour yellow = MakeColour(255, 255, 0), red = MakeColour(255, 0, 0);
  const TColour dark = MakeColour(26, 26, 26), light = MakeColour(239, 239, 239);
  struct TCase {
    const char* name;
    TColour lo, hi;
    double w;
    TRgb expected;
  };
  const std::vector<TCase> cases = {
      {"bottom", yellow, red, 0, {255, 255, 0}},
      {"top", yellow, red, 1, {255, 0, 0}},
      {"half: 127.5 truncated", yellow, red, 0.5, {255, 127, 0}},
      {"w 2 wraps: -255 keeps 1", yellow, red, 2, {255, 1, 0}},
      {"w 1.5: -127.5 truncated toward zero, 129", yellow, red, 1.5, {255, 129, 0}},
      {"w -1 on the real palette: -187 keeps 69", dark, light, -1, {69, 69, 69}},
      {"w 0.75 on the real palette: 185.75", dark, light, 0.75, {185, 185, 185}},
      // Exact up to the 64-bit limit: 255 - 255e16 ends in the byte 0xFF, 26 + 213 * 3e16 in
      // 0x1A (binary64 would round both sums to multiples of 512 and 1024).
      {"w 1e16 still exact", yellow, red, 1e16, {255, 255, 0}},
      {"w 3e16 still exact", dark, light, 3e16, {26, 26, 26}},
      // 213 2^40 is a multiple of 256; 26 + 106.5 truncates to 132.
      {"w 2^40 + 0.5", dark, light, 0x1p40 + 0.5, {132, 132, 132}},
      // Beyond 2^63 the channel saturates at the end of the 64-bit range (low byte 255 above,
      // 0 below); equal channels stay whatever the weight.
      {"w 1e17: 2.13e19 saturates", dark, light, 1e17, {255, 255, 255}},
      {"huge weight saturates", dark, light, 1e300, {255, 255, 255}},
      {"infinite weight saturates", dark, light, kInf, {255, 255, 255}},
      {"-1e300: +inf side for a falling channel", yellow, red, -1e300, {255, 255, 0}},
      {"infinite weight keeps equal channels", yellow, red, kInf, {255, 0, 0}},
      {"NaN gives the bottom colour", dark, light, kNaN, {26, 26, 26}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Blend(c.lo, c.hi, c.w), Rgb(c.expected));
  }
  // The layout of a TColour: red is the low byte.
  EXPECT_EQ(MakeColour(255, 255, 0), 65535u);
  EXPECT_EQ(MakeColour(26, 26, 26), 1710618u);
  EXPECT_EQ(MakeColour(239, 239, 239), 15724527u);
}

// Against x87 extended precision where the platform has it: its 64-bit mantissa holds
// lo + d w exactly for |w| < 2^55, as the blend's own exact arithmetic must.
TEST(ColourMap, BlendAgreesWithExtendedPrecision) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "no 64-bit mantissa";
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937_64 random(seed);
  std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
  std::uniform_real_distribution<double> exponent(-4, 55), unit(-1, 1);
  for (int n = 0; n < 20000; ++n) {
    const TColour lo = colour(random), hi = colour(random);
    const double w = unit(random) * std::exp2(exponent(random));
    uint32_t expected = 0;
    for (int shift : {0, 8, 16}) {
      const long double v = static_cast<long double>((lo >> shift) & 0xFF) +
                            (static_cast<long double>((hi >> shift) & 0xFF) -
                             static_cast<long double>((lo >> shift) & 0xFF)) *
                                static_cast<long double>(w);
      expected |= (static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFF) << shift;
    }
    ASSERT_EQ(Blend(lo, hi, w), expected) << "lo " << lo << " hi " << hi << " w " << w;
  }
}

TEST(ColourMap, RangesOverAllLayers) {
  const TSynthetic s;
  const TColourRanges r = ComputeColourRanges(s.Input(), false, 2.0);
  EXPECT_EQ(r.imLo, 0);
  EXPECT_EQ(r.imHi, 4);
  EXPECT_EQ(r.reLo, -10);
  EXPECT_EQ(r.reHi, 10);  // the NaN real part is never taken
  EXPECT_EQ(ComputeColourRanges(s.Input(), true, -2.0).imHi, 2);
}

TEST(ColourMap, PixelsOfASmallResultByHand) {
  const TSynthetic s;
  const TColourPalette palette;
  struct TCase {
    const char* name;
    bool useImMax;
    // Points (1,1), (2,1), (3,1), (1,2), (2,2), (3,2) as (point, layer).
    std::vector<TRgb> colours;
  };
  const std::vector<TCase> cases = {
      {"ranges of the data",
       false,
       {{26, 26, 26},      // |Im| 0: real palette at w 0
        {255, 191, 0},     // |Im| 1: w 0.25, green 191.25
        {255, 0, 0},       // |Im| 4: the top
        {255, 127, 0},     // |Im| 2: w 0.5
        {26, 26, 26},      // real part NaN: the bottom colour
        {185, 185, 185}}},  // |Im| 1e-9 is not above the threshold: real 5, w 0.75
      {"imaginary maximum 2 set",
       true,
       {{26, 26, 26}, {255, 127, 0}, {255, 1, 0} /* w 2 wraps */, {255, 0, 0}, {26, 26, 26},
        {185, 185, 185}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TColourRanges ranges = ComputeColourRanges(s.Input(), c.useImMax, 2.0);
    for (bool doubleSize : {false, true}) {
      SCOPED_TRACE(doubleSize ? "double size" : "single size");
      const TColourMapImage image = ColourMapPixels(s.Input(), ranges, palette, 1e-9, doubleSize);
      const int64_t k = doubleSize ? 2 : 1;
      ASSERT_EQ(image.width, 3 * k + 2);
      ASSERT_EQ(image.height, 2 * k + 2);
      ASSERT_EQ(image.rgb.size(), static_cast<std::size_t>(3 * image.width * image.height));
      for (int64_t y = 0; y < image.height; ++y)
        for (int64_t x = 0; x < image.width; ++x) {
          const bool frame = x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1;
          TColour expected = 0;
          if (!frame) {
            const int64_t point = PointOfPixel(x, doubleSize), layer = PointOfPixel(y, doubleSize);
            expected = Rgb(c.colours[static_cast<std::size_t>(3 * (layer - 1) + point - 1)]);
          }
          ASSERT_EQ(image.Pixel(x, y), expected) << "pixel " << x << ", " << y;
        }
    }
  }
}

TEST(ColourMap, SizesOfTheMap) {
  std::vector<double> zeros(100, 0.0);
  TColourMapInput in;
  in.points = 100;
  for (int l = 0; l < 5; ++l) {
    in.re.push_back(zeros.data());
    in.im.push_back(zeros.data());
  }
  // Every value equal: w 0.5 on the real palette.
  const TColourRanges r = ComputeColourRanges(in, false, 2.0);
  const TColourMapImage single = ColourMapPixels(in, r, TColourPalette(), 1e-9, false);
  const TColourMapImage twice = ColourMapPixels(in, r, TColourPalette(), 1e-9, true);
  EXPECT_EQ(single.width, 102);
  EXPECT_EQ(single.height, 7);
  EXPECT_EQ(twice.width, 202);
  EXPECT_EQ(twice.height, 12);
  EXPECT_EQ(single.Pixel(50, 3), MakeColour(132, 132, 132));  // 26 + 106.5, truncated
}

TEST(ColourMap, DragTransfersTheRegion) {
  // x of point j in layer l: 10 l + j, so every value tells where it came from.
  std::vector<std::vector<double>> x(4);
  for (int l = 1; l <= 4; ++l)
    for (int j = 1; j <= 6; ++j) x[l - 1].push_back(10.0 * l + j);
  const std::vector<const double*> xOf = {x[0].data(), x[1].data(), x[2].data(), x[3].data()};
  const std::vector<double> layers = {5, 6, 7, 8};
  struct TCase {
    const char* name;
    int64_t downX, downY, upX, upY;
    bool doubleSize, keepSteps;
    TTransferredRegion expected;
  };
  const std::vector<TCase> cases = {
      {"double size (3,3) to (8,6): points 2..4, layers 2..3", 3, 3, 8, 6, true, false,
       {22, 34, 6, 7, true, 3, 2}},
      {"the same keeping the steps", 3, 3, 8, 6, true, true, {22, 34, 6, 7, false, 0, 0}},
      {"single size (1,1) to (6,4)", 1, 1, 6, 4, false, false, {11, 46, 5, 8, true, 6, 4}},
      {"one point", 2, 3, 2, 3, false, false, {32, 32, 7, 7, true, 1, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TTransferredRegion r =
        TransferRegion(c.downX, c.downY, c.upX, c.upY, c.doubleSize, c.keepSteps, xOf, layers);
    EXPECT_EQ(r.from, c.expected.from);
    EXPECT_EQ(r.to, c.expected.to);
    EXPECT_EQ(r.from2, c.expected.from2);
    EXPECT_EQ(r.to2, c.expected.to2);
    EXPECT_EQ(r.stepsChanged, c.expected.stepsChanged);
    if (r.stepsChanged) {
      EXPECT_EQ(r.steps, c.expected.steps);
      EXPECT_EQ(r.steps2, c.expected.steps2);
    }
  }
}

TEST(ColourMap, ClickText) {
  TScopedLocale locale(',');
  EXPECT_EQ(ClickCompositionText({"Acetic acid", "Tris"}, {1.5, 20}, -12.3456789, 0.5),
            "Mouse-Click Composition\n\nAcetic acid = 1,5 mM\nTris = 20 mM\n\n"
            "Real Part = 12,345679\nImaginary Part = 0,5");
  struct TCase {
    double x;
    const char* text;
  };
  for (const TCase& c : std::vector<TCase>{{0, "0"}, {2, "2"}, {0.1 + 0.2, "0.3"},
                                           {1e-7, "0"}, {-0.0000004, "0"}, {123.4567896, "123.45679"}})
    EXPECT_EQ(FormatUpToSixDecimals(c.x, '.'), c.text) << c.x;
}
