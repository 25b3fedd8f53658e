#include "engine/electropherogram.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine_fixtures.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// erfc comes from the incomplete gamma function with a relative tolerance of 3e-7, so HVL-R
// values carry about seven significant digits.
constexpr double kErfcTolerance = 3e-7;
constexpr double kPlug = 0.001;  // m, the synthesis' plug length
// Default run parameters: 0.8 m, 0.7 m, 20000 V; a mobility u (1e-9 m2/(V s)) moves at
// u * 2.5e-5 m/s and reaches the detector after 28000 / u s.
constexpr double kMetresPerSecondPerMobility = 2.5e-5;

// Formed as the synthesis forms it, so that times without a peak compare exactly.
double MigrationTime(double u) { return 0.7 / (u * 1e-9 * 20000 / 0.8); }

// The first grid index at or after t (s), checked from both sides.
int64_t GridIndexAtOrAfter(double t) {
  const auto j = static_cast<int64_t>(std::ceil(t / kTraceStep));
  EXPECT_GE(static_cast<double>(j) * kTraceStep, t);
  EXPECT_LT(static_cast<double>(j - 1) * kTraceStep, t);
  return j;
}

struct TPeak {
  double uEff = 50;
  double condSignal = 1;
  double emd = 0;
  std::string amount = "S";
  double D = 1.0;  // 1e-9 m2/s, the diffusion matrix entry
};

// A document ready for the synthesis alone: the default run parameters, nBGE constituents with
// the given eigenmobilities, the analytes' results, and the diffusion matrix left where the
// linear theory leaves it.
TZWData SynthesisDocument(TTestSettings& settings, const std::vector<double>& eigenmobilities,
                          const std::vector<TPeak>& peaks, double conductivity = 0.1) {
  std::vector<TConstituentB> bge;
  for (std::size_t k = 0; k < eigenmobilities.size(); ++k)
    bge.push_back(Bge("B" + std::to_string(k), 10, buffers::Sodium()));
  std::vector<TConstituentA> analytes;
  for (std::size_t i = 0; i < peaks.size(); ++i)
    analytes.push_back(Analyte("A" + std::to_string(i), buffers::Benzoate()));
  TZWData doc = MakeDocument(bge, analytes, true);
  doc.conductivity = conductivity;
  doc.eigenmobilities = eigenmobilities;
  const auto nBGE = static_cast<int32_t>(eigenmobilities.size());
  const int32_t n = nBGE + static_cast<int32_t>(peaks.size());
  TMatrix D(std::max(n, 1));
  for (int32_t k = 1; k <= nBGE; ++k) D[k][k] = 1.0;
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    TConstituentA& a = doc.analytes.items[i];
    a.uEff = peaks[i].uEff;
    a.condSignal = peaks[i].condSignal;
    a.emd = peaks[i].emd;
    a.amount = peaks[i].amount;
    const int32_t k = nBGE + static_cast<int32_t>(i) + 1;
    D[k][k] = peaks[i].D;
  }
  settings.results.diffusionMatrix = D;
  return doc;
}

const std::vector<TXY>& Trace(const TZWData& doc) { return doc.electropherogram.points; }

// The trace point of largest (sign > 0) or smallest signal.
TXY Extreme(const TZWData& doc, double sign) {
  TXY best = Trace(doc).front();
  for (const TXY& p : Trace(doc))
    if (sign * p.y > sign * best.y) best = p;
  return best;
}

// Trapezoid over neighbouring grid points only: gaps left by the compaction hold signals below
// 1e-5 and are left out.
double PeakArea(const TZWData& doc) {
  const double step = kTraceStep / 60;
  double area = 0;
  const std::vector<TXY>& t = Trace(doc);
  for (std::size_t i = 1; i < t.size(); ++i) {
    const double h = t[i].x - t[i - 1].x;
    if (h > 0 && h < 1.5 * step) area += 0.5 * (t[i].y + t[i - 1].y) * h * 60;
  }
  return area;  // signal times seconds
}

void ExpectBlankTrace(const TZWData& doc) {
  ASSERT_EQ(Trace(doc).size(), 2u);
  EXPECT_EQ(Trace(doc)[0], (TXY{0, 0}));
  EXPECT_EQ(Trace(doc)[1].y, 0);
  EXPECT_LT(std::fabs(Trace(doc)[1].x - 180), 180 * 4 * kEps);
}

// The position of the profile's maximum at time t, by a grid search refined four times.
double ApexPosition(double t, double D, double v, double a) {
  double lo = v * t - std::fabs(a) * t - 0.01, hi = v * t + std::fabs(a) * t + 0.01;
  double best = lo;
  for (int pass = 0; pass < 4; ++pass) {
    const int n = 4000;
    const double h = (hi - lo) / n;
    double top = -1;
    for (int i = 0; i <= n; ++i) {
      const double x = lo + i * h, c = HvlR(x, t, 1, D, v, a, kPlug);
      if (c > top) {
        top = c;
        best = x;
      }
    }
    lo = best - 2 * h;
    hi = best + 2 * h;
  }
  return best;
}

// ---- the shapes ----

TEST(ErfApprox, WithinItsStatedErrorOfErfAndOdd) {
  double worst = 0;
  for (double x = -6; x <= 6; x += 0.01) {
    worst = std::max(worst, std::fabs(ErfApprox(x) - std::erf(x)));
    EXPECT_EQ(ErfApprox(-x), -ErfApprox(x)) << x;
  }
  EXPECT_LT(worst, 2.5e-5);
  EXPECT_EQ(ErfApprox(0), 0);
}

TEST(Hvl, ZeroCentreSigmaOrDispersionGivesZero) {
  EXPECT_EQ(Hvl(0.7, 1, 0, 1e-3, 1e-4), 0);
  EXPECT_EQ(Hvl(0.7, 1, 0.7, 0, 1e-4), 0);
  EXPECT_EQ(Hvl(0.7, 1, 0.7, 1e-3, 0), 0);
}

TEST(Hvl, IsAPeakOfTheGivenAreaThatTendsToTheGaussian) {
  const double centre = 0.7, sigma = 2e-3;
  // Weak dispersion: the Gaussian of the given area.
  for (double x : {0.695, 0.699, 0.7, 0.7013, 0.704}) {
    const double g = 3 / (sigma * std::sqrt(2 * M_PI)) *
                     std::exp(-(x - centre) * (x - centre) / (2 * sigma * sigma));
    EXPECT_LT(std::fabs(Hvl(x, 3, centre, sigma, 1e-12) - g), 1e-4 * g) << x;
  }
  // Strong dispersion of either sign: skewed, the area stays (to the accuracy of ErfApprox).
  for (double d : {2e-5, -2e-5}) {
    double area = 0;
    const double h = 1e-6;
    for (double x = centre - 0.05; x <= centre + 0.05; x += h)
      area += Hvl(x, 3, centre, sigma, d) * h;
    EXPECT_LT(std::fabs(area - 3), 3e-3) << d;
  }
}

TEST(HvlR, ZeroWhenTimeAmountDiffusionOrPlugIsZeroAndFarFromTheZone) {
  struct {
    double x, t, amount, D;
  } cases[] = {{0, 0, 1, 1e-10}, {0, 5, 0, 1e-10}, {0, 5, 1, 0}};
  for (const auto& c : cases) EXPECT_EQ(HvlR(c.x, c.t, c.amount, c.D, 1e-4, -1e-5, 0.001), 0);
  EXPECT_EQ(HvlR(0, 5, 1, 1e-10, 1e-4, -1e-5, 0), 0);
  // Far ahead of and behind the zone the profile underflows to exactly 0, without NaN.
  for (double x : {-1.0, 0.05, 1.0}) EXPECT_EQ(HvlR(x, 5, 1, 1e-10, 1e-4, -1e-5, 0.001), 0) << x;
  // Both far ends of the logarithmic branches stay finite.
  for (double x = -0.01; x <= 0.02; x += 1e-5) {
    const double c = HvlR(x, 50, 1, 1e-11, 1e-4, 3e-5, 0.001);
    EXPECT_TRUE(c >= 0 && c <= 1) << x << " " << c;
  }
}

TEST(HvlR, WithoutDispersionIsTheDiffusingPlug) {
  // c = amount (erf(u1) - erf(u2)) / 2, u = (x - v t ± L/2) / (2 sqrt(D t)), with the library's
  // erf of the standard library as the outside truth.
  const double amount = 2.5, v = 1.2e-3;
  for (double D : {1e-10, 1e-9}) {
    for (double t : {5.0, 200.0}) {
      const double s = std::sqrt(2 * D * t);
      for (double xi = -6 * s - kPlug; xi <= 6 * s + kPlug; xi += s / 7) {
        const double x = v * t + xi;
        const double truth = amount / 2 *
                             (std::erf((xi + kPlug / 2) / (std::sqrt(2.0) * s)) -
                              std::erf((xi - kPlug / 2) / (std::sqrt(2.0) * s)));
        EXPECT_LT(std::fabs(HvlR(x, t, amount, D, v, 0, kPlug) - truth),
                  10 * kErfcTolerance * amount)
            << D << " " << t << " " << xi;
      }
    }
  }
}

TEST(HvlR, SolvesTheLinearisedDispersionEquation) {
  // c_t + (v + a c / amount) c_x = D c_xx, checked by central differences; the residual of the
  // equation with 2a in place of a is a hundred times larger.
  const double amount = 1, D = 1e-9, v = 1e-3;
  for (double a : {1e-5, -1e-5, 3e-5}) {
    for (double t : {5.0, 50.0}) {
      const double hx = 2e-6, ht = 1e-3;
      double residual = 0, scale = 0;
      const double lo = v * t - 0.005 - std::fabs(a) * t, hi = v * t + 0.005 + std::fabs(a) * t;
      for (int i = 1; i < 1000; ++i) {
        const double x = lo + (hi - lo) * i / 1000;
        const auto c = [&](double xx, double tt) { return HvlR(xx, tt, amount, D, v, a, kPlug); };
        const double ct = (c(x, t + ht) - c(x, t - ht)) / (2 * ht);
        const double cx = (c(x + hx, t) - c(x - hx, t)) / (2 * hx);
        const double cxx = (c(x + hx, t) - 2 * c(x, t) + c(x - hx, t)) / (hx * hx);
        residual = std::max(residual, std::fabs(ct + (v + a * c(x, t) / amount) * cx - D * cxx));
        scale = std::max(scale, std::fabs(ct));
      }
      EXPECT_LT(residual, 1e-3 * scale) << a << " " << t;
    }
  }
}

TEST(HvlR, AreaOverThePlugStaysTheAmountTimesThePlugLength) {
  // Mass conservation at every time: the integral over x is amount * L, whatever v, a and D.
  const double amount = 1.25;
  for (double a : {0.0, 2e-5, -2e-5}) {
    for (double D : {1e-11, 1e-9}) {
      for (double t : {1.0, 1000.0}) {
        const double v = 1e-3, lo = v * t - std::fabs(a) * t - 0.01;
        const double hi = v * t + std::fabs(a) * t + 0.01;
        const int n = 200000;
        const double h = (hi - lo) / n;
        double area = 0;
        for (int i = 0; i <= n; ++i)
          area += (i == 0 || i == n ? 0.5 : 1) * HvlR(lo + i * h, t, amount, D, v, a, kPlug) * h;
        EXPECT_LT(std::fabs(area / (amount * kPlug) - 1), 1e-6) << a << " " << D << " " << t;
      }
    }
  }
}

TEST(HvlR, ApexMovesAsVelocityDispersionAndDiffusionSay) {
  const double t = 1000;
  // v only shifts the profile: the value at x for v equals the value at x + dv t for v + dv.
  for (double x : {0.995, 1.0, 1.004, 1.01})
    EXPECT_LT(std::fabs(HvlR(x, t, 1, 1e-10, 1e-3, 2e-5, kPlug) -
                        HvlR(x + 0.2, t, 1, 1e-10, 1.2e-3, 2e-5, kPlug)),
              10 * kErfcTolerance)
        << x;
  // Without dispersion the apex stays at v t and its height is erf(L / (4 sqrt(D t))).
  for (double D : {1e-10, 1e-9}) {
    EXPECT_LT(std::fabs(ApexPosition(t, D, 1e-3, 0) - 1.0), 1e-6) << D;
    EXPECT_LT(
        std::fabs(HvlR(1.0, t, 1, D, 1e-3, 0, kPlug) - std::erf(kPlug / (4 * std::sqrt(D * t)))),
        10 * kErfcTolerance);
  }
  // With dispersion the zone becomes a triangle whose apex runs sqrt(2 |a| L t) - L/2 ahead of
  // (a > 0) or behind (a < 0) v t once |a| t >> L; diffusion rounds the shock and pulls the apex
  // back toward v t.
  const double triangle = std::sqrt(2 * 1e-4 * kPlug * t) - kPlug / 2;
  double previous = triangle;
  for (double D : {1e-11, 1e-10, 1e-9}) {
    const double ahead = ApexPosition(t, D, 1e-3, 1e-4) - 1.0;
    const double behind = ApexPosition(t, D, 1e-3, -1e-4) - 1.0;
    EXPECT_LT(std::fabs(ahead + behind), 1e-6) << D;
    EXPECT_LT(ahead, previous) << D;
    previous = ahead;
    if (D == 1e-11) {
      EXPECT_LT(std::fabs(ahead / triangle - 1), 5e-3);
    }
  }
}

// ---- the synthesis ----

TEST(SimulateElectropherogram, DocumentWithoutConstituentsGivesTwoZeroPoints) {
  TTestSettings settings;
  TZWData doc;
  doc.Reset();
  EXPECT_EQ(SimulateElectropherogram(doc), 1);
  ExpectBlankTrace(doc);
}

TEST(SimulateElectropherogram, SystemEigenpeaksAreStrokesAtTheirGridTime) {
  TTestSettings settings;
  // 40 arrives after 700 s; -40 runs away from the detector (stroke at time 0); 1 arrives after
  // 180 min and 0 never (no stroke); 28000 / 10799.99 arrives between the last two grid times;
  // the last 40 shares its grid point with the first.
  const double uLast = 28000 / 10799.99;
  TZWData doc = SynthesisDocument(settings, {40, -40, 1, 0, uLast, 40}, {});
  ASSERT_EQ(SimulateElectropherogram(doc), 1);

  const double t40 = static_cast<double>(GridIndexAtOrAfter(MigrationTime(40))) * kTraceStep;
  const double tLast = static_cast<double>(kTracePoints - 1) * kTraceStep;
  ASSERT_EQ(GridIndexAtOrAfter(MigrationTime(uLast)), kTracePoints - 1);
  // Each stroke repeats its grid point after +1 and -1; the flat grid points around are
  // dropped, the first and the last are kept.
  const double m = t40 / 60, e = tLast / 60;
  const std::vector<TXY> expected = {{0, 0}, {0, 1},  {0, -1}, {0, 0},  // negative time
                                     {m, 0}, {m, 1},  {m, -1}, {m, 0},
                                     {m, 1}, {m, -1}, {m, 0},            // shared grid point
                                     {e, 0}, {e, 1},  {e, -1}, {e, 0}};  // last grid point
  EXPECT_EQ(Trace(doc), expected);

  EXPECT_EQ(doc.eigenpeakTimes[0], m);
  EXPECT_EQ(doc.eigenpeakTimes[1], 0);
  EXPECT_EQ(doc.eigenpeakTimes[2], MigrationTime(1) / 60);  // no stroke: its own time
  EXPECT_EQ(doc.eigenpeakTimes[3], DBL_MAX / 60);
  EXPECT_EQ(doc.eigenpeakTimes[4], e);
  EXPECT_EQ(doc.eigenpeakTimes[5], m);
}

TEST(SimulateElectropherogram, AnalyteWithoutPeakKeepsItsMigrationTime) {
  TTestSettings settings;
  // Zero velocity, moving away from the detector, arriving after 180 min, no mobility at all.
  TZWData doc = SynthesisDocument(settings, {}, {{0, 1}, {-50, 1}, {2, 1}, {NAN, 1}});
  SimulateElectropherogram(doc);
  ExpectBlankTrace(doc);
  EXPECT_EQ(doc.analytes[0].tMax, DBL_MAX / 60);
  EXPECT_EQ(doc.analytes[1].tMax, MigrationTime(-50) / 60);
  EXPECT_EQ(doc.analytes[2].tMax, MigrationTime(2) / 60);
  EXPECT_TRUE(std::isnan(doc.analytes[3].tMax));
}

TEST(SimulateElectropherogram, ElectroosmoticFlowAddsToEveryVelocity) {
  TTestSettings settings;
  // EOF mobility 30 with 20 of the analyte: the velocity of mobility 50.
  TZWData doc = SynthesisDocument(settings, {20}, {{20, 1}});
  doc.eofMode = TZWData::eofMobilityGiven;
  doc.eofMobility = 30;
  SimulateElectropherogram(doc);
  EXPECT_LT(std::fabs(doc.analytes[0].tMax * 60 - MigrationTime(50)), 2 * kTraceStep);
  EXPECT_LT(std::fabs(doc.eigenpeakTimes[0] * 60 - MigrationTime(50)), kTraceStep);
  // Mode 0 ignores whatever EOF mobility the document holds.
  doc.eofMode = TZWData::eofNone;
  SimulateElectropherogram(doc);
  EXPECT_LT(std::fabs(doc.analytes[0].tMax * 60 - MigrationTime(20)), 2 * kTraceStep);
}

TEST(SimulateElectropherogram, HvlRPeakHasTheAmountTimesPlugOverVelocityAsAreaAndItsApexAtTm) {
  TTestSettings settings;
  // Without dispersion the peak at the detector is the diffusing plug: its area over time is
  // amplitude L / v (up to D / (v Ldet) ~ 1e-6), its apex within a step of tm.
  for (double u : {30.0, 50.0, 80.0}) {
    TZWData doc = SynthesisDocument(settings, {}, {{u, 40, 0, "M", 1.0}});
    SimulateElectropherogram(doc);
    const double amplitude = 40 * 0.5, v = u * kMetresPerSecondPerMobility;
    EXPECT_LT(std::fabs(PeakArea(doc) / (amplitude * kPlug / v) - 1), 1e-5) << u;
    EXPECT_LT(std::fabs(doc.analytes[0].tMax * 60 - MigrationTime(u)), kTraceStep) << u;
    EXPECT_EQ(Extreme(doc, 1).x, doc.analytes[0].tMax);
    EXPECT_EQ(Trace(doc).front(), (TXY{0, 0}));
    EXPECT_EQ(Trace(doc).back().y, 0);
  }
}

TEST(SimulateElectropherogram, DispersionMovesTheApexAndNegativeAmplitudesPeakAtTheMinimum) {
  // a = 2 EMD A 1e-3 vEp / kappa: EMD > 0 sharpens the zone front and brings the apex early,
  // EMD < 0 delays it (here by about 10 s); tMax is where the trace peaks, or for a negative
  // signal where it dips.
  struct {
    double emd, condSignal, shift;  // shift of tMax against tm: -1 earlier, 0 none, +1 later
  } cases[] = {{2, 1, -1}, {-2, 1, 1}, {0, -1, 0}, {2, -1, -1}};
  const double tm = MigrationTime(50);
  for (const auto& c : cases) {
    TTestSettings settings;
    TZWData doc = SynthesisDocument(settings, {}, {{50, c.condSignal, c.emd, "L"}});
    SimulateElectropherogram(doc);
    const double tMax = doc.analytes[0].tMax;
    EXPECT_EQ(Extreme(doc, c.condSignal).x, tMax) << c.emd << " " << c.condSignal;
    if (c.shift == 0)
      EXPECT_LT(std::fabs(tMax * 60 - tm), kTraceStep);
    else
      EXPECT_GT(c.shift * (tMax * 60 - tm), 3.0) << c.emd << " " << c.condSignal;
  }
}

TEST(SimulateElectropherogram, AmplitudeFollowsSignalAmountClassAndLimits) {
  // Without dispersion the peak is the same shape times the amplitude; the direct signal of
  // the same analyte (amplitude A) is the yardstick.
  struct {
    int32_t signal;
    std::string amount;
    double value;  // conductivity signal or indirect UV of BGE constituent 0
    double amplitude;
  } cases[] = {
      {0, "XL", 500, 5000}, {0, "XL", -500, -5000}, {0, "XL", 300, 3750}, {0, "S", 7, 0.7},
      {2, "XL", 10, 100},   {2, "XL", -10, -100},   {2, "L", 2, 5},       {1, "M", 99, 0.5},
      {1, "Q", 99, 0.1},    {0, "xl", 300, 30},
  };
  for (const auto& c : cases) {
    TTestSettings settings;
    // One BGE constituent for the indirect signal, its eigenpeak never arriving (no stroke).
    TZWData doc = SynthesisDocument(settings, {0}, {{50, c.value, 0, c.amount}});
    doc.analytes.items[0].uv[0] = c.value;
    doc.displaySignal = c.signal;
    SimulateElectropherogram(doc);
    TZWData direct = doc;
    direct.displaySignal = TZWData::signalDirectUV;
    SimulateElectropherogram(direct);
    // The direct peak is shape * A, so the peak of doc over it is the amplitude over A.
    const double factor = c.amount == "M" ? 5 : c.amount == "L" ? 25 : c.amount == "XL" ? 125 : 1;
    const double measured =
        Extreme(doc, c.amplitude > 0 ? 1 : -1).y / Extreme(direct, 1).y * (0.1 * factor);
    EXPECT_LT(std::fabs(measured / c.amplitude - 1), 64 * kEps)
        << c.signal << " " << c.amount << " " << c.value;
  }
}

TEST(SimulateElectropherogram, HvlRWithoutItsDiffusionCoefficientGivesNoPeak) {
  TTestSettings settings;
  TZWData doc = SynthesisDocument(settings, {}, {{50, 1}, {60, -1}});
  settings.results.diffusionMatrix = TMatrix(1);  // left by a calculation of a smaller document
  SimulateElectropherogram(doc);
  ExpectBlankTrace(doc);
  EXPECT_EQ(doc.analytes[0].tMax, MigrationTime(50) / 60);
  EXPECT_EQ(doc.analytes[1].tMax, MigrationTime(60) / 60);
}

TEST(SimulateElectropherogram, PlainHvlPathNeedsDispersion) {
  TTestSettings settings;
  settings.useHvlR = false;
  TZWData doc = SynthesisDocument(settings, {}, {{50, 1, 0, "L"}});
  settings.results.diffusionMatrix = TMatrix(1);  // not read on this path
  SimulateElectropherogram(doc);
  ExpectBlankTrace(doc);  // d = 0

  doc.analytes.items[0].emd = 0.5;
  SimulateElectropherogram(doc);
  // A peak of area about amplitude / v seconds near tm, with its apex where the trace peaks.
  const double v = 50 * kMetresPerSecondPerMobility, amplitude = 2.5;
  EXPECT_LT(std::fabs(PeakArea(doc) / (amplitude / v) - 1), 1e-2);
  EXPECT_LT(std::fabs(doc.analytes[0].tMax * 60 / MigrationTime(50) - 1), 1e-2);
  EXPECT_EQ(Extreme(doc, 1).x, doc.analytes[0].tMax);
}

TEST(SimulateElectropherogram, PeakWindowPastTheEndOfTheGrid) {
  TTestSettings settings;
  // tm 10 s before the end with tailing (a about -1e-6 m/s, D 1e-11 m2/s): the apex lies about
  // a minute past the grid; the steps there count for tMax but write nothing.
  TZWData doc = SynthesisDocument(settings, {}, {{28000 / 10790.0, 1, -0.06, "XL", 0.01}});
  SimulateElectropherogram(doc);
  EXPECT_GT(doc.analytes[0].tMax, 180);
  EXPECT_LT(std::fabs(Trace(doc).back().x - 180), 180 * 4 * kEps);
  for (const TXY& p : Trace(doc)) EXPECT_LE(p.x, Trace(doc).back().x);
}

TEST(SimulateElectropherogram, CompactionKeepsOrderEndsAndEveryNonFlatPoint) {
  TTestSettings settings;
  TZWData doc = SynthesisDocument(settings, {45, 70},
                                  {{50, 3, 0.5, "L"}, {62, -2, -0.7, "M"}, {90, 1, 0, "S"}});
  SimulateElectropherogram(doc);
  const std::vector<TXY>& t = Trace(doc);
  EXPECT_EQ(t.front(), (TXY{0, 0}));
  EXPECT_LT(std::fabs(t.back().x - 180), 180 * 4 * kEps);
  EXPECT_LT(t.size(), 100000u);
  const double step = kTraceStep / 60;
  for (std::size_t i = 1; i < t.size(); ++i) {
    EXPECT_GE(t[i].x, t[i - 1].x) << i;
    // Across a gap both ends are flat: nothing above the threshold was dropped beside them.
    if (t[i].x - t[i - 1].x > 1.5 * step) {
      EXPECT_LT(std::fabs(t[i].y), 1e-5) << i;
      EXPECT_LT(std::fabs(t[i - 1].y), 1e-5) << i;
    }
  }
}

}  // namespace
