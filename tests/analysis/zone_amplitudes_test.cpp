// The zone amplitudes of a sample, the zone responses, the pH responses from recalculated
// copies, and the amplitudes window's trace.

#include "analysis/zone_amplitudes.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/amplitude_trace.h"
#include "engine/calculate_document.h"
#include "engine/engine_fixtures.h"
#include "engine/run_control.h"
#include "numerics/errors.h"
#include "numerics/services.h"
#include "support/raises.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Acetate buffer with an anion and a cation, and an EOF that brings both to the detector.
TZWData Buffer(std::vector<TConstituentA> analytes = {Analyte("Benzoate", buffers::Benzoate()),
                                                      Analyte("Imidazole", buffers::Imidazole())}) {
  TZWData doc = MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      std::move(analytes), true);
  doc.eofMode = TZWData::eofMobilityGiven;
  doc.eofValue = 60;
  return doc;
}

// The document calculated verbosely, its results kept, and the sample of the BGE
// concentrations plus `change` (one entry per constituent, entry 0 unused).
struct TCase {
  explicit TCase(TZWData d) : doc(std::move(d)) {
    EXPECT_EQ(CalculateDocument(doc, true), 1);
    results = settings.results;
  }
  int N() const { return doc.bge.Count() + doc.analytes.Count(); }
  std::vector<double> Sample(const std::vector<double>& change) const {
    std::vector<double> s(static_cast<std::size_t>(N()) + 1, 0.0);
    for (int a = 1; a <= N(); ++a)
      s[a] = (a <= doc.bge.Count() ? doc.bge[a - 1].c : 0.0) + change[a];
    return s;
  }
  TTestSettings settings;
  TZWData doc;
  TCalcResults results;
};

double MaxAbs(const TMatrix& m) {
  double x = 0;
  for (int i = 1; i <= m.nrows; ++i)
    for (int j = 1; j <= m.ncols; ++j) x = std::max(x, std::fabs(m[i][j]));
  return x;
}

Eigen::MatrixXd ToEigen(const TMatrix& m) {
  Eigen::MatrixXd e(m.nrows, m.ncols);
  for (int i = 1; i <= m.nrows; ++i)
    for (int j = 1; j <= m.ncols; ++j) e(i - 1, j - 1) = m[i][j];
  return e;
}

}  // namespace

TEST(ZoneAmplitudes, WorkingCopyHoldsTheAnalytesAsEmptyBgeConstituents) {
  const TZWData doc = Buffer();
  const TZWData copy = AmplitudeWorkingCopy(doc);
  ASSERT_EQ(copy.bge.Count(), 4);
  EXPECT_EQ(copy.analytes.Count(), 0);
  const std::vector<std::string> names = {"Acetic acid", "Sodium", "Benzoate", "Imidazole"};
  const std::vector<double> c = {20, 10, 0, 0};
  for (int a = 0; a < 4; ++a) {
    EXPECT_EQ(copy.bge[a].name, names[a]);
    EXPECT_EQ(copy.bge[a].c, c[a]);
  }
  EXPECT_EQ(copy.bge[2].u, doc.analytes[0].u);
  EXPECT_EQ(copy.bge[2].pKa, doc.analytes[0].pKa);
  EXPECT_EQ(copy.bge[3].nPos, 1);
  EXPECT_EQ(copy.bge[3].nNeg, 0);
  EXPECT_EQ(copy.eofValue, doc.eofValue);
}

// dc = 0: nothing moves, and every copy is the unchanged composition.
TEST(ZoneAmplitudes, SampleEqualToTheBgeGivesZeroResponses) {
  TCase t(Buffer());
  TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample({0, 0, 0, 0, 0}));
  EXPECT_EQ(MaxAbs(z.amplitudes), 0.0);
  EXPECT_EQ(MaxAbs(z.Uc), 0.0);
  EXPECT_EQ(MaxAbs(z.Kap), 0.0);
  ComputePHResponses(AmplitudeWorkingCopy(t.doc), z);
  TZWData unchanged = AmplitudeWorkingCopy(t.doc);
  ASSERT_EQ(CalculateDocument(unchanged, false), 1);
  ASSERT_EQ(z.pHResponses.size(), 5u);
  for (int q = 1; q <= 4; ++q) EXPECT_EQ(z.pHResponses[q], unchanged.pH - t.doc.pH) << q;
  const std::vector<std::string> lines = AmplitudeReportLines(z);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Uc = 0;  | 0;  | 0;  | 0; ");
  EXPECT_EQ(lines[2], "Kap = 0;  | 0;  | 0;  | 0; ");
  EXPECT_EQ(lines[3].rfind("M_pH = ", 0), 0u);
}

// The projectors sum to the identity, so the zones together carry dc; and each zone's
// composition is an eigenvector of M for the zone's eigenmobility.
TEST(ZoneAmplitudes, ZonesCarryDcAndAreEigenvectorsOfTheSystemMatrix) {
  TCase t(Buffer());
  const int n = t.N();
  const std::vector<double> change = {0, 0.7, -0.4, 0.25, 0.1};
  const TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample(change));
  const double dcMax = 0.7;
  for (int a = 1; a <= n; ++a) {
    EXPECT_LT(std::fabs(z.dc[a][1] - change[a]), 32 * kEps) << a;
    double sum = 0;
    for (int q = 1; q <= n; ++q) sum += z.amplitudes[a][q];
    EXPECT_LT(std::fabs(sum - z.dc[a][1]), 64 * n * kEps * dcMax) << a;
  }
  const Eigen::MatrixXd M = ToEigen(t.results.systemMatrix);
  const double tolerance = 16 * n * kEps * M.norm();
  for (int q = 1; q <= n; ++q) {
    Eigen::VectorXd A(n);
    for (int a = 1; a <= n; ++a) A(a - 1) = z.amplitudes[a][q];
    const double residual = (M * A - t.results.zoneMobilities[q] * A).norm();
    EXPECT_LT(residual, tolerance * std::max(A.norm(), dcMax)) << q;
  }
  // The slopes applied to dc, against Eigen's product.
  Eigen::VectorXd dc(n);
  for (int a = 1; a <= n; ++a) dc(a - 1) = z.dc[a][1];
  const Eigen::VectorXd Uc = ToEigen(t.results.mobilitySlopes) * dc;
  const Eigen::VectorXd Kap = ToEigen(t.results.conductivitySlopes) * dc;
  for (int q = 1; q <= n; ++q) {
    EXPECT_LT(std::fabs(z.Uc[q][1] - Uc(q - 1)),
              8 * n * kEps * (Uc.lpNorm<Eigen::Infinity>() + 1e-300));
    EXPECT_LT(std::fabs(z.Kap[q][1] - Kap(q - 1)), 8 * n * kEps * Kap.lpNorm<Eigen::Infinity>());
  }
}

// Signs do not matter: a typed -2 counts as 2.
TEST(ZoneAmplitudes, SampleConcentrationsCountByTheirMagnitude) {
  TCase t(Buffer());
  const TZoneAmplitudes plus = ComputeZoneAmplitudes(t.doc, t.results, {0, 21, 10, 2, 0});
  const TZoneAmplitudes minus = ComputeZoneAmplitudes(t.doc, t.results, {0, -21, 10, -2, -0.0});
  EXPECT_EQ(minus.sample, plus.sample);
  EXPECT_EQ(minus.dc[3][1], 2.0);
  EXPECT_EQ(minus.dc[1][1], 1.0);
  EXPECT_EQ(minus.cB, (std::vector<double>{0, 20, 10, 0, 0}));
}

// Each zone's pH response is the pH of the working copy carrying that zone, calculated in
// full by CalculateDocument, less the document's pH.
TEST(ZoneAmplitudes, PHResponsesAreThoseOfSeparatelyCalculatedCopies) {
  TCase t(Buffer());
  const int n = t.N();
  TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample({0, 0.5, -0.2, 0.3, 0.1}));
  ComputePHResponses(AmplitudeWorkingCopy(t.doc), z);
  ASSERT_EQ(z.pHResponses.size(), static_cast<std::size_t>(n) + 1);
  double largest = 0;
  for (int q = 1; q <= n; ++q) {
    TZWData copy = t.doc;
    for (const TConstituentA& a : t.doc.analytes.items) {
      TConstituentB b = Bge(a.name, 0, {});
      b.SetNNeg(a.nNeg);
      b.SetNPos(a.nPos);
      b.u = a.u;
      b.pKa = a.pKa;
      copy.AddBGE(b);
    }
    copy.SetCounts(n, 0);
    for (int a = 1; a <= n; ++a) copy.bge[a - 1].c += z.amplitudes[a][q];
    ASSERT_EQ(CalculateDocument(copy, false), 1);
    EXPECT_EQ(z.pHResponses[q], copy.pH - t.doc.pH) << q;
    largest = std::max(largest, std::fabs(z.pHResponses[q]));
  }
  EXPECT_GT(largest, 1e-4);  // the sample does move the pH
  // Four lines; the last holds the responses with 6 digits.
  const std::vector<std::string> lines = AmplitudeReportLines(z);
  TMatrix pH(n, 1);
  for (int q = 1; q <= n; ++q) pH[q][1] = z.pHResponses[q];
  EXPECT_EQ(lines[3], "M_pH = " + pH.ToString(6, 0, false));
  EXPECT_EQ(lines[1], "Uc = " + z.Uc.ToString(6, 0, false));
}

// Results of a failed calculation or of another document are not read.
TEST(ZoneAmplitudes, ResultsMustBelongToTheDocument) {
  TCase t(Buffer());
  EXPECT_TRUE(AmplitudeResultsFit(t.results, 4));
  EXPECT_FALSE(AmplitudeResultsFit(t.results, 3));
  EXPECT_FALSE(AmplitudeResultsFit(t.results, 5));
  EXPECT_FALSE(AmplitudeResultsFit(TCalcResults(), 4));
  EXPECT_FALSE(AmplitudeResultsFit(TCalcResults(), 0));
  TCalcResults wrongSlopes = t.results;
  wrongSlopes.mobilitySlopes = TMatrix(3);
  EXPECT_FALSE(AmplitudeResultsFit(wrongSlopes, 4));
  TCalcResults wrongProjector = t.results;
  wrongProjector.zoneProjectors[2] = TMatrix(2);
  EXPECT_FALSE(AmplitudeResultsFit(wrongProjector, 4));
  TZWData bigger = t.doc;
  bigger.SetCounts(2, 3);
  EXPECT_THROW(ComputeZoneAmplitudes(bigger, t.results, std::vector<double>(6, 0.0)), TZWError);
  EXPECT_THROW(ComputeZoneAmplitudes(t.doc, t.results, std::vector<double>(4, 0.0)), TZWError);
}

// ---- the trace ----

namespace {

TAmplitudeTraceSettings TraceSettings(double tmin, double tmax, int signal, int resolution) {
  TAmplitudeTraceSettings s;
  s.tmin = tmin;
  s.tmax = tmax;
  s.displaySignal = signal;
  s.resolution = resolution;
  return s;
}

// A trace after the pH responses' recalculations, as the window builds it: they leave the
// document's Delta matrix in place.
TAmplitudeTrace Trace(TCase& t, const std::vector<double>& change,
                      const TAmplitudeTraceSettings& s) {
  TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample(change));
  ComputePHResponses(AmplitudeWorkingCopy(t.doc), z);
  TCalcResults after = t.results;
  after.deltaMatrix = t.settings.results.deltaMatrix;
  return BuildAmplitudeTrace(t.doc, after, z, s);
}

}  // namespace

TEST(AmplitudeTrace, FlatLines) {
  TCase t(Buffer());
  const std::vector<double> none = {0, 0, 0, 0, 0}, some = {0, 0.5, -0.2, 0.3, 0.1};
  struct TFlat {
    const char* what;
    std::vector<double> change;
    int signal;
    double plugLength;
    bool useHvlR;
    double level;
  };
  const TFlat cases[] = {
      {"sample = BGE, conductivity", none, 0, 0.001, true, t.doc.conductivity},
      {"sample = BGE, HVL", none, 0, 0.001, false, t.doc.conductivity},
      {"L = 0, HVL-R, conductivity", some, 0, 0, true, t.doc.conductivity},
      {"L = 0, HVL-R, indirect", some, 3, 0, true, 10.0},
      {"only BGE changed, direct", {0, 0.5, -0.2, 0, 0}, 1, 0.001, true, 0.0},
  };
  for (const TFlat& c : cases) {
    TAmplitudeTraceSettings s = TraceSettings(0, 30, c.signal, 2000);
    s.plugLength = c.plugLength;
    s.useHvlR = c.useHvlR;
    const TAmplitudeTrace trace = Trace(t, c.change, s);
    ASSERT_EQ(trace.signal.size(), 2001u) << c.what;
    EXPECT_EQ(trace.baseline, c.level) << c.what;
    for (double y : trace.signal) ASSERT_EQ(y, c.level) << c.what;
  }
}

TEST(AmplitudeTrace, TitlesAndBaselinesFollowTheDisplayedSignal) {
  TCase t(Buffer());
  struct TSignal {
    int index;
    const char* title;
    double baseline;
  };
  const TSignal cases[] = {{0, "Conductivity (S/m)", t.doc.conductivity},
                           {1, "Analytes - Direct (mM)", 0},
                           {2, "Indirect (mM)", 20},
                           {3, "Indirect (mM)", 10}};
  for (const TSignal& c : cases) {
    const TAmplitudeTrace trace =
        Trace(t, {0, 0.5, -0.2, 0.3, 0.1}, TraceSettings(5, 25, c.index, 100));
    EXPECT_EQ(trace.leftAxisTitle, c.title);
    EXPECT_EQ(trace.baseline, c.baseline);
  }
  EXPECT_THROW(Trace(t, {0, 0, 0, 0, 0}, TraceSettings(5, 25, 4, 100)), TZWError);
}

// N steps from tmin to tmax; a first point at time 0, where no zone has left the start, shows
// the second point's signal.
TEST(AmplitudeTrace, PointsAndTheFirstPointRule) {
  TCase t(Buffer());
  const std::vector<double> change = {0, 0.5, -0.2, 0.3, 0.1};
  const TAmplitudeTrace ten = Trace(t, change, TraceSettings(2, 12, 0, 10));
  ASSERT_EQ(ten.time.size(), 11u);
  for (int k = 0; k <= 10; ++k) EXPECT_LT(std::fabs(ten.time[k] - (2 + k)), 16 * kEps * 12) << k;

  // A detector inside the injected plug sees the zones from the first instant on; at time 0
  // itself no zone contributes, so the first point takes the second one's signal.
  TCase inside(Buffer());
  inside.doc.detectorLength = 0.01;  // cm, within the 1 mm plug
  const TAmplitudeTrace fromZero = Trace(inside, change, TraceSettings(0, 1e-4, 0, 10));
  ASSERT_EQ(fromZero.time.size(), 11u);
  EXPECT_EQ(fromZero.time[0], 0.0);
  EXPECT_GT(std::fabs(fromZero.signal[1] - fromZero.baseline), 1e-6);
  EXPECT_EQ(fromZero.signal[0], fromZero.signal[1]);
  const TAmplitudeTrace later = Trace(inside, change, TraceSettings(1e-5, 1e-4, 0, 9));
  EXPECT_EQ(later.signal[0], fromZero.signal[1]);

  const TAmplitudeTrace zeroWidth = Trace(t, change, TraceSettings(7, 7, 0, 10));
  ASSERT_EQ(zeroWidth.time.size(), 11u);
  for (double x : zeroWidth.time) EXPECT_EQ(x, 7.0);
}

// The run control is asked after every block of points and at the end; a stop keeps the
// points so far, which are those of the whole trace.
TEST(AmplitudeTrace, RunsOnTheRunControlAndStopsAtABlock) {
  TCase t(Buffer());
  const std::vector<double> change = {0, 0.5, -0.2, 0.3, 0.1};
  const int resolution = 2 * kAmplitudeTraceBlock + 500;
  const TAmplitudeTraceSettings s = TraceSettings(2, 12, 0, resolution);
  TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample(change));
  TCountingRunControl all;
  const TAmplitudeTrace whole = BuildAmplitudeTrace(t.doc, t.results, z, s, all);
  EXPECT_FALSE(whole.stopped);
  ASSERT_EQ(whole.time.size(), static_cast<std::size_t>(resolution) + 1);
  EXPECT_EQ(all.points, 3);
  EXPECT_EQ(all.lastFraction, 1.0);

  TCountingRunControl stop(2);
  const TAmplitudeTrace part = BuildAmplitudeTrace(t.doc, t.results, z, s, stop);
  EXPECT_TRUE(part.stopped);
  ASSERT_EQ(part.time.size(), static_cast<std::size_t>(2 * kAmplitudeTraceBlock));
  for (std::size_t k = 0; k < part.time.size(); ++k) {
    EXPECT_EQ(part.time[k], whole.time[k]);
    EXPECT_EQ(part.signal[k], whole.signal[k]);
  }
}

// The trace's memory is estimated before anything: beyond the limit it is refused with the
// message (the window shows it), and the engine raises it.
TEST(AmplitudeTrace, RefusesATraceBeyondTheMemoryLimit) {
  TAmplitudeTraceSettings s;
  s.resolution = 1000000000;
  s.memoryLimit = 1e9;
  EXPECT_EQ(AmplitudeTraceMemoryFault(s),
            "Not enough memory for a trace of 1000000001 points: lower the Resolution.");
  EXPECT_GT(AmplitudeTraceBytes(1e9), 16 * 1e9);  // at least the trace's own two arrays
  s.resolution = 50000;
  EXPECT_EQ(AmplitudeTraceMemoryFault(s), "");
  s.resolution = static_cast<int>(1e9 / AmplitudeTraceBytes(0));  // just beyond the limit
  EXPECT_NE(AmplitudeTraceMemoryFault(s), "");

  TCase t(Buffer());
  TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample({0, 0.5, -0.2, 0.3, 0.1}));
  TAmplitudeTraceSettings huge = TraceSettings(2, 12, 0, 1000000000);
  huge.memoryLimit = 1e9;
  EXPECT_EQ(Raised([&] { BuildAmplitudeTrace(t.doc, t.results, z, huge); }),
            AmplitudeTraceMemoryFault(huge));
}

// Downstream of the start the time integral of the concentration at the detector is the
// injected amount over the velocity, A L / v: the flux v c + w c² / (2 A) - D c_x carries A L
// past the detector, and the dispersion term changes the integral by at most |w| / (2 |v|).
TEST(AmplitudeTrace, AreaOfAZonePeakIsItsAmountOverItsVelocity) {
  TCase t(Buffer({Analyte("Benzoate", buffers::Benzoate())}));
  const double amplitude = 0.2;
  const std::vector<double> change = {0, 0, 0, amplitude};
  TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample(change));
  int own = 0;
  for (int q = 1; q <= 3; ++q)
    if (!t.results.zoneIsSystem[q]) own = q;
  ASSERT_NE(own, 0);
  const double E = t.doc.voltage / t.doc.totalLength * 100;
  const double v = (t.results.zoneMobilities[own] + t.doc.eofMobility) * E * 1e-9;
  const double w = z.Uc[own][1] * E * 1e-9;
  const double tm = t.doc.detectorLength / 100 / v / 60;  // min
  ASSERT_GT(tm, 1);
  for (double L : {0.001, 0.004}) {
    TAmplitudeTraceSettings s = TraceSettings(tm - 1, tm + 1, 1, 40000);
    s.plugLength = L;
    const TAmplitudeTrace trace = Trace(t, change, s);
    double area = 0;  // mM min, trapezoids
    for (std::size_t k = 1; k < trace.time.size(); ++k)
      area += (trace.time[k] - trace.time[k - 1]) * (trace.signal[k] + trace.signal[k - 1]) / 2;
    EXPECT_NEAR(trace.signal.front(), 0, 1e-9 * amplitude);  // the peak lies inside the range
    EXPECT_NEAR(trace.signal.back(), 0, 1e-9 * amplitude);
    const double expected = amplitude * L / v / 60;
    EXPECT_LT(std::fabs(area - expected) / expected, std::fabs(w / v) + 1e-6) << L;
  }
}

// The HVL shape with the exact error function, written out by hand from the zone's
// quantities at a few points around the zone's arrival (std::erf against the program's erf,
// good to about 1e-7).
TEST(AmplitudeTrace, HvlShapeByHand) {
  TCase t(Buffer({Analyte("Benzoate", buffers::Benzoate())}));
  int own = 0;
  for (int q = 1; q <= 3; ++q)
    if (!t.results.zoneIsSystem[q]) own = q;
  ASSERT_NE(own, 0);
  const double L = 0.001;
  const double E = t.doc.voltage / t.doc.totalLength * 100, xd = t.doc.detectorLength / 100;
  const double v = (t.results.zoneMobilities[own] + t.doc.eofMobility) * E * 1e-9;
  const double tm = xd / v / 60;
  bool sawLarge = false, sawSmall = false;  // both sides of the exponent limit of exp(a)
  for (double amplitude : {0.05, 0.2}) {
    const std::vector<double> change = {0, 0, 0, amplitude};
    TZoneAmplitudes z = ComputeZoneAmplitudes(t.doc, t.results, t.Sample(change));
    ComputePHResponses(AmplitudeWorkingCopy(t.doc), z);
    TCalcResults after = t.results;
    after.deltaMatrix = t.settings.results.deltaMatrix;  // the document's, as the window reads it
    const double D = after.deltaMatrix[own][own] * 1e-9;
    ASSERT_GT(D, 0);
    const double w = z.Uc[own][1] * E * 1e-9, a = -w / (2 * D);
    (a > 693.72 ? sawLarge : sawSmall) = true;
    TAmplitudeTraceSettings s = TraceSettings(tm - 0.02, tm + 0.02, 1, 8);
    s.useHvlR = false;
    const TAmplitudeTrace trace = BuildAmplitudeTrace(t.doc, after, z, s);
    for (std::size_t k = 0; k < trace.time.size(); ++k) {
      const double time = trace.time[k] * 60, sigma = std::sqrt(2 * D * time);
      const double G = amplitude * L / (a * std::sqrt(2 * M_PI) * sigma) *
                       std::exp(-std::pow(xd - v * time, 2) / (2 * sigma * sigma));
      const double e = std::erf((xd - v * time) / (std::sqrt(2.0) * sigma));
      const double denominator = (a > 693.72 ? 0.0 : 1 / (std::exp(a) - 1)) + 0.5 + 0.5 * e;
      const double expected = G / denominator;
      EXPECT_GT(std::fabs(expected), 0);
      EXPECT_LT(std::fabs(trace.signal[k] - expected), 1e-6 * std::fabs(expected))
          << amplitude << " " << k;
    }
  }
  EXPECT_TRUE(sawLarge && sawSmall);
}

TEST(AmplitudeTrace, ZoneAnalyteMatching) {
  TZWData doc = Buffer({Analyte("A", buffers::Benzoate()), Analyte("B", buffers::Benzoate()),
                        Analyte("C", buffers::Imidazole())});
  doc.analytes[0].uEff = -20.0;
  doc.analytes[1].uEff = -20.0;  // the same mobility: the first in list order
  doc.analytes[2].uEff = 0.5;
  struct TMatch {
    double u;
    int analyte;
  };
  const TMatch cases[] = {
      {-20.0, 1},        {-20.0 + 1e-10, 1},  // within 1e-11 relative of 20
      {-20.0 + 1e-9, 0},                      // beyond
      {0.5, 3},          {0.5 + 5e-12, 3},    // below 1 the tolerance is 1e-11 absolute
      {0.5 + 2e-11, 0},  {7.0, 0},
  };
  for (const TMatch& c : cases) EXPECT_EQ(ZoneAnalyte(doc, c.u), c.analyte) << c.u;
  doc.analytes[1].uEff = -20.0 + 5e-11;  // nearer to the second zone
  EXPECT_EQ(ZoneAnalyte(doc, -20.0 + 6e-11), 2);
}

TEST(AmplitudeTrace, ClipboardText) {
  const TNumberLocale saved = NumberLocale();
  SetNumberLocale({',', ';'});
  EXPECT_EQ(AmplitudeTraceText({0, 0.5, 12}, {1.25, -3e-7, 0}), "0\t1,25\n0,5\t-3E-7\n12\t0");
  SetNumberLocale({'.', ','});
  EXPECT_EQ(AmplitudeTraceText({0.5}, {2.5}), "0.5\t2.5");
  EXPECT_EQ(AmplitudeTraceText({}, {}), "");
  SetNumberLocale(saved);
}
