// The stability scan on the evaluator's tables: the walk's count against a direct count of the
// filtered grid, hits against full calculations and an independent eigen solver, STOP, and
// results that stay the scan's own while it lets messages through.

#include <gtest/gtest.h>

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

#include "analysis/species_tables.h"
#include "analysis/stability_scan.h"
#include "engine/calculate_document.h"
#include "engine/engine_fixtures.h"
#include "engine/run_control.h"
#include "support/raises.h"

namespace {

// Two univalent ampholytes; the scan overwrites their values.
TZWData AmpholyteDocument(bool correction) {
  return MakeDocument({Bge("A1", 10, {{-1, 4, 30}, {1, 2, 30}}),
                       Bge("A2", 10, {{-1, 5, 30}, {1, 3, 30}})},
                      {}, correction);
}

// The filtered grid counted by the plain nested loops of its definition.
int64_t DirectCount(const TStabilityScanGrid& g) {
  const TAmpholyteGrid& a = g.ampholyte[0];
  const TAmpholyteGrid& b = g.ampholyte[1];
  const auto uPass = [&](const TGridAxis& u, int p, int m) {
    return std::fabs(std::trunc(u.Value(p) - u.Value(m))) <= std::trunc(g.duMax);
  };
  const auto pKPass = [&](const TGridAxis& pK, int p, int m) {
    const double d = pK.Value(m) - pK.Value(p);
    return d >= g.dpKMin && d <= g.dpKMax;
  };
  int64_t uPairs1 = 0, uPairs2 = 0, pKs = 0;
  for (int p = 1; p <= a.u.count; ++p)
    for (int m = 1; m <= a.u.count; ++m) uPairs1 += uPass(a.u, p, m);
  for (int p = 1; p <= b.u.count; ++p)
    for (int m = 1; m <= b.u.count; ++m) uPairs2 += uPass(b.u, p, m);
  for (int f = 1; f <= a.pK.count; ++f)
    for (int gg = f + 1; gg <= a.pK.count; ++gg)
      for (int h = f + 1; h <= b.pK.count; ++h)
        for (int k = h + 1; k <= b.pK.count; ++k)
          pKs += pKPass(a.pK, f, gg) && pKPass(b.pK, h, k);
  return int64_t{a.c.count} * b.c.count * uPairs1 * uPairs2 * pKs;
}

// One mobility per ampholyte, the tool's pKa grid: 1471 points.
TStabilityScanGrid ShortGrid() {
  TStabilityScanGrid g;
  g.ampholyte[0].u = {23, 23, 1};
  g.ampholyte[1].u = {25, 25, 1};
  return g;
}

// The document of a grid point.
TZWData PointDocument(const TStabilityHit& h, bool correction) {
  std::vector<TConstituentB> bge;
  for (int a = 0; a < 2; ++a)
    bge.push_back(Bge(a == 0 ? "A1" : "A2", h.c[a],
                      {{-1, h.pKMinus[a], h.uMinus[a]}, {1, h.pKPlus[a], h.uPlus[a]}}));
  return MakeDocument(bge, {}, correction);
}

// The largest imaginary part of the eigenvalues of the document's system matrix, by Eigen.
double OracleImaginary(TZWData doc) {
  EXPECT_EQ(CalculateDocumentResults(doc, true), 1);
  const TMatrix& M = CalcSettings().Results().systemMatrix;
  Eigen::MatrixXd m(M.nrows, M.ncols);
  for (int i = 1; i <= M.nrows; ++i)
    for (int j = 1; j <= M.ncols; ++j) m(i - 1, j - 1) = M.Get(i, j);
  double largest = 0;
  const Eigen::EigenSolver<Eigen::MatrixXd> solver(m);
  const Eigen::VectorXcd lambda = solver.eigenvalues();
  for (Eigen::Index k = 0; k < lambda.size(); ++k) largest = std::max(largest, lambda[k].imag());
  return largest;
}

class TStopAtPass : public TRunControl {
 public:
  bool AfterPoint(double fraction) override {
    ++passes;
    EXPECT_GE(fraction, last);
    last = fraction;
    if (onPass) onPass();
    return stopAt > 0 && passes >= stopAt;
  }
  int64_t passes = 0, stopAt = 0;
  double last = 0;
  std::function<void()> onPass;
};

}  // namespace

TEST(StabilityScan, CountsTheFilteredGrid) {
  const TStabilityScanGrid full;
  EXPECT_EQ(StabilityScanMaximumSteps(full), 1097199376);
  EXPECT_EQ(CountStabilityScanPoints(full), 2353600);
  EXPECT_EQ(DirectCount(full), 2353600);

  struct TCase {
    const char* name;
    TStabilityScanGrid grid;
  };
  std::vector<TCase> cases = {{"short", ShortGrid()}};
  TStabilityScanGrid g = full;
  g.ampholyte[0].c = {5, 10, 2};
  g.ampholyte[1].u = {20, 30, 6};
  g.duMax = 2.9;  // truncated to 2
  cases.push_back({"mixed", g});
  g = ShortGrid();
  g.dpKMin = 1, g.dpKMax = 1.5;
  g.ampholyte[1].pK = {1, 5, 9};
  cases.push_back({"narrow pK", g});
  for (const TCase& c : cases) {
    EXPECT_EQ(CountStabilityScanPoints(c.grid), DirectCount(c.grid)) << c.name;
  }
}

// Every point is evaluated at its grid values, with the correction too: the scan's hits are the
// points whose full calculation has an imaginary part of at least 0.1, and each hit's value is
// an eigenvalue of the system matrix as an independent solver finds it.
TEST(StabilityScan, HitsAreThePointsWithComplexEigenvalues) {
  TTestSettings settings;
  constexpr double kAgreement = 1e-9;  // the QR iteration against Eigen on a 2 x 2 matrix
  for (const bool correction : {false, true}) {
    const TStabilityScanGrid grid = ShortGrid();
    TSpeciesTables tables;
    TZWData copy = AmpholyteDocument(correction);
    TStopAtPass control;
    std::vector<TStabilityHit> hits;
    const TStabilityScanTotals totals = StabilityScan(
        tables, copy, grid, control, [&](const TStabilityHit& h) { hits.push_back(h); });
    EXPECT_FALSE(totals.stopped);
    EXPECT_EQ(totals.evaluations, DirectCount(grid));
    EXPECT_EQ(totals.skipped, 0);
    EXPECT_EQ(control.passes, 13);  // one per pK1(+1) value
    ASSERT_EQ(totals.hits, static_cast<int64_t>(hits.size()));
    ASSERT_GE(hits.size(), 5u) << correction;

    double largest = 0;
    for (const TStabilityHit& h : hits) {
      const double oracle = OracleImaginary(PointDocument(h, correction));
      EXPECT_LT(std::fabs(h.imaginaryPart - oracle), kAgreement) << correction;
      EXPECT_GE(h.imaginaryPart, grid.imaginaryThreshold);
      EXPECT_EQ(h.uPlus[0], 23);
      EXPECT_EQ(h.uMinus[1], 25);
      largest = std::max(largest, h.imaginaryPart);
    }
    EXPECT_EQ(totals.maxComplex, largest);

    // And the points that are not hits have none: all points, independently.
    int64_t independentHits = 0;
    const TAmpholyteGrid& a = grid.ampholyte[0];
    for (int f = 1; f <= a.pK.count; ++f)
      for (int g = f + 1; g <= a.pK.count; ++g)
        for (int h = f + 1; h <= a.pK.count; ++h)
          for (int k = h + 1; k <= a.pK.count; ++k) {
            const double d1 = a.pK.Value(g) - a.pK.Value(f), d2 = a.pK.Value(k) - a.pK.Value(h);
            if (d1 < grid.dpKMin || d1 > grid.dpKMax || d2 < grid.dpKMin || d2 > grid.dpKMax)
              continue;
            TStabilityHit p;
            p.c[0] = p.c[1] = 10;
            p.uPlus[0] = p.uMinus[0] = 23;
            p.uPlus[1] = p.uMinus[1] = 25;
            p.pKPlus[0] = a.pK.Value(f), p.pKMinus[0] = a.pK.Value(g);
            p.pKPlus[1] = a.pK.Value(h), p.pKMinus[1] = a.pK.Value(k);
            TZWData doc = PointDocument(p, correction);
            ASSERT_EQ(CalculateDocumentResults(doc, false), 1);
            double im = 0;
            for (const double x : CalcSettings().Results().systemEigenIm) im = std::max(im, x);
            independentHits += im >= grid.imaginaryThreshold;
          }
    EXPECT_EQ(totals.hits, independentHits) << correction;
  }
}

// STOP at the third pass ends the scan there; the next scan on the same tables runs through.
TEST(StabilityScan, StopsAtAPassAndTheNextScanRuns) {
  TTestSettings settings;
  const TStabilityScanGrid grid = ShortGrid();
  TSpeciesTables tables;
  TZWData copy = AmpholyteDocument(true);
  TStopAtPass stop;
  stop.stopAt = 3;
  const TStabilityScanTotals stopped = StabilityScan(tables, copy, grid, stop, nullptr);
  EXPECT_TRUE(stopped.stopped);
  EXPECT_EQ(stop.passes, 3);
  TStopAtPass run;
  const TStabilityScanTotals done = StabilityScan(tables, copy, grid, run, nullptr);
  EXPECT_FALSE(done.stopped);
  EXPECT_EQ(done.evaluations, DirectCount(grid));
  EXPECT_GT(stopped.evaluations, 0);
  EXPECT_LT(stopped.evaluations, done.evaluations);
}

// While the scan lets messages through, a calculation of a one-constituent document shrinks
// the installed results' eigenvalue arrays; the scan's evaluations write results of their own,
// so they find the same hits; the installed results are left as they were, or as the user's
// calculation during the pauses left them.
TEST(StabilityScan, ResultsStayTheScansOwnDuringPauses) {
  TTestSettings settings;
  const TStabilityScanGrid grid = ShortGrid();
  TSpeciesTables tables;
  TZWData copy = AmpholyteDocument(false);
  TStopAtPass quiet;
  const std::vector<double> before = settings.results.systemEigenIm;
  const TStabilityScanTotals undisturbed = StabilityScan(tables, copy, grid, quiet, nullptr);
  EXPECT_EQ(settings.results.systemEigenIm, before);

  TStopAtPass busy;
  busy.onPass = [] {
    TZWData other = MakeDocument({Bge("Tris", 10, buffers::Tris())}, {}, true);
    ASSERT_EQ(CalculateDocumentResults(other, true), 1);
    ASSERT_EQ(CalcSettings().Results().systemEigenIm.size(), 2u);
  };
  const TStabilityScanTotals disturbed = StabilityScan(tables, copy, grid, busy, nullptr);
  EXPECT_EQ(disturbed.hits, undisturbed.hits);
  EXPECT_EQ(disturbed.maxComplex, undisturbed.maxComplex);
  EXPECT_EQ(settings.results.systemEigenIm.size(), 2u);
}

TEST(StabilityScan, RefusesConstituentsThatAreNoUnivalentAmpholytes) {
  TTestSettings settings;
  TSpeciesTables tables;
  TCountingRunControl control;
  TZWData doc = MakeDocument({Bge("A1", 10, {{-1, 4, 30}, {1, 2, 30}}),
                              Bge("Phosphate", 10, buffers::Phosphate())},
                             {}, false);
  EXPECT_EQ(Raised([&] { StabilityScan(tables, doc, TStabilityScanGrid(), control, nullptr); }),
            "Internal error: StabilityScan: the first two BGE constituents must be univalent "
            "ampholytes");
  EXPECT_EQ(control.points, 0);
}

// Points whose equilibrium is not solved (5e4 mM with the correction, for about a third of the
// pKa values) are counted as evaluations and skipped, never judged by the values before them.
TEST(StabilityScan, SkipsPointsWhoseEquilibriumIsNotSolved) {
  TTestSettings settings;
  TStabilityScanGrid grid = ShortGrid();
  TSpeciesTables tables;
  TZWData copy = AmpholyteDocument(true);
  TCountingRunControl control;
  const TStabilityScanTotals alone = StabilityScan(tables, copy, grid, control, nullptr);
  grid.ampholyte[0].c = {10, 5e4, 2};
  std::vector<TStabilityHit> hits;
  const TStabilityScanTotals both = StabilityScan(
      tables, copy, grid, control, [&](const TStabilityHit& h) { hits.push_back(h); });
  EXPECT_EQ(both.evaluations, 2 * alone.evaluations);
  EXPECT_GT(both.skipped, 0);
  EXPECT_EQ(both.hits, alone.hits);
  for (const TStabilityHit& h : hits) {
    TZWData doc = PointDocument(h, true);
    EXPECT_EQ(CalculateDocumentResults(doc, false), 1);
    EXPECT_LT(std::fabs(doc.pH - h.pH), 1e-10);
  }
}
