#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "analysis/imaginary_max.h"
#include "analysis/parameter_scan.h"
#include "analysis/species_tables.h"
#include "engine/calc_results.h"
#include "engine/complex_bge_fixture.h"
#include "engine/run_control.h"
#include "support/recorders.h"

namespace {

std::vector<double> Concentrations(const TZWData& d) {
  std::vector<double> c;
  for (const TConstituentB& b : d.bge.items) c.push_back(b.c);
  return c;
}

double Score(const TZWData& document, const std::vector<double>& conc) {
  TZWData copy = document;
  TSpeciesTables tables;
  tables.BuildSpeciesTables(copy);
  for (std::size_t i = 0; i < conc.size(); ++i) copy.bge[static_cast<int32_t>(i)].c = conc[i];
  EXPECT_EQ(tables.EvaluateComposition(copy, false), 1);
  return MaxImaginaryPart();
}

struct TScanMaximum {
  double imMax = 0, imMaxPos = 0;
};

// A 1D scan of constituent 1 over 0..100 mM in 1 mM steps, evaluated as the scans do.
TScanMaximum ScanMaximum(const TZWData& document) {
  TScanMaximum m;
  for (int i = 0; i <= 100; ++i) {
    const double f = Score(document, [&] {
      std::vector<double> c = Concentrations(document);
      c[0] = i;
      return c;
    }());
    if (f > m.imMax) m = {f, static_cast<double>(i)};
  }
  return m;
}

}  // namespace

TEST(ImaginaryMax, EverySearchEndsAtLeastAtTheScanMaximum) {
  TTestSettings settings;
  struct TCase {
    const char* name;
    int n;
    TImMaxSettings search;
  };
  const auto with = [](bool pattern, bool testAll, bool sphere) {
    TImMaxSettings s;
    s.patternSearch = pattern;
    s.testAll = testAll;
    s.sphere = sphere;
    return s;
  };
  const std::vector<TCase> cases = {
      {"pattern, N = 3", 3, with(true, true, true)},
      {"pattern without the sphere norm, N = 2", 2, with(true, true, false)},
      // From the scan's maximum the composition climbs a ridge toward dilution, one step of the
      // coordinate search a pass: N = 2 keeps these two short.
      {"coordinate, test all, N = 2", 2, with(false, true, true)},
      {"coordinate, first improving, N = 2", 2, with(false, false, true)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TZWData document = ComplexBge(c.n);
    const TScanMaximum scan = ScanMaximum(document);
    ASSERT_GT(scan.imMax, 1e-3);
    std::vector<double> start = Concentrations(document);
    start[0] = scan.imMaxPos;
    TSpeciesTables tables;
    TCountingRunControl control;
    std::vector<int> levels;
    const TImMaxResult r = MaximizeImaginaryPart(document, tables, start, scan.imMax, c.search,
                                                 control, [&](const TImMaxPass& p) {
                                                   levels.push_back(p.level);
                                                 });
    EXPECT_FALSE(r.stopped);
    EXPECT_GE(r.best, scan.imMax);
    EXPECT_GT(r.modifications, 0);
    // The composition reached scores what the search reported, evaluated afresh.
    EXPECT_EQ(Score(document, r.searchConc), r.best);
    for (double v : r.searchConc) EXPECT_GE(v, 0);
    // The pass limits: a pass per run-control call, the evaluations of each pass, the end.
    EXPECT_EQ(control.points, r.passes);
    EXPECT_EQ(static_cast<int>(levels.size()), r.passes);
    const int64_t perPass = static_cast<int64_t>(std::pow(3, c.n)) - 1;
    if (c.search.patternSearch) {
      EXPECT_EQ(r.evaluations, perPass * r.passes);
      EXPECT_EQ(levels.back(), 10);  // the pass that took the net halvings to 11
    } else {
      EXPECT_LE(r.evaluations, 2 * c.n * r.passes);
      EXPECT_EQ(levels.back(), 6);  // the seventh halving followed
      if (c.search.testAll) {
        EXPECT_EQ(r.passes - r.modifications, 7);
      }
    }
    EXPECT_EQ(control.lastFraction, c.search.patternSearch ? 10.0 / 11 : 6.0 / 7);
  }
}

TEST(ImaginaryMax, MultiplierEdgeCases) {
  TTestSettings settings;
  const TZWData document = ComplexBge(3);
  const TScanMaximum scan = ScanMaximum(document);
  std::vector<double> start = Concentrations(document);
  start[0] = scan.imMaxPos;
  struct TCase {
    const char* name;
    bool pattern;
    double multiplier;
    int passes;  // -1: not fixed
  };
  const std::vector<TCase> cases = {
      {"multiplier 0, coordinate: 7 passes", false, 0.0, 7},
      {"multiplier 0, pattern: 11 passes", true, 0.0, 11},
      {"multiplier 1.5, coordinate", false, 1.5, -1},
      {"multiplier 1.5, pattern", true, 1.5, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Sodium at 0 mM must stay there: every step is relative.
    std::vector<double> from = start;
    from[2] = 0;
    const double best = Score(document, from);
    TImMaxSettings s;
    s.patternSearch = c.pattern;
    s.multiplier = c.multiplier;
    s.startIndex = 1;
    s.startValue = from[0];
    TSpeciesTables tables;
    TCountingRunControl control;
    std::vector<TImMaxPass> passes;
    const TImMaxResult r = MaximizeImaginaryPart(document, tables, from, best, s, control,
                                                 [&](const TImMaxPass& p) { passes.push_back(p); });
    if (c.multiplier == 0 && !c.pattern) {
      // Until a move, the report names the scan's maximum.
      EXPECT_EQ(passes.front().lastIndex, 1);
      EXPECT_EQ(passes.front().lastValue, from[0]);
    }
    if (c.passes >= 0) {
      EXPECT_EQ(r.passes, c.passes);
      EXPECT_EQ(r.modifications, 0);
      EXPECT_EQ(r.searchConc, from);
      EXPECT_EQ(r.best, best);
    }
    EXPECT_EQ(r.searchConc[2], 0.0);
    for (double v : r.searchConc) EXPECT_GE(v, 0.0);
  }
}

TEST(ImaginaryMax, StopsAtPassK) {
  TTestSettings settings;
  const TZWData document = ComplexBge(3);
  const TScanMaximum scan = ScanMaximum(document);
  std::vector<double> start = Concentrations(document);
  start[0] = scan.imMaxPos;
  for (bool pattern : {true, false})
    for (int k : {1, 3}) {
      SCOPED_TRACE(std::string(pattern ? "pattern" : "coordinate") + ", k = " + std::to_string(k));
      TImMaxSettings s;
      s.patternSearch = pattern;
      TSpeciesTables tables;
      TCountingRunControl control(k);
      const TImMaxResult r = MaximizeImaginaryPart(document, tables, start, scan.imMax, s, control);
      EXPECT_TRUE(r.stopped);
      EXPECT_EQ(r.passes, k);
      EXPECT_EQ(Score(document, r.searchConc), r.best);
    }
}

TEST(ImaginaryMax, PatternOrder) {
  std::vector<int> p = {-1, -1};
  std::vector<std::vector<int>> order = {p};
  for (int k = 0; k < 7; ++k) {
    NextPattern(p);
    order.push_back(p);
  }
  EXPECT_EQ(order, (std::vector<std::vector<int>>{
                       {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}));
  // N = 3: every non-zero pattern exactly once.
  std::set<std::vector<int>> seen;
  p = {-1, -1, -1};
  for (int k = 0; k < 26; ++k) {
    seen.insert(p);
    EXPECT_NE(p, (std::vector<int>{0, 0, 0}));
    NextPattern(p);
  }
  EXPECT_EQ(seen.size(), 26u);
}

TEST(ImaginaryMax, CompositionOfTheScanMaximum) {
  struct TCase {
    const char* name;
    std::vector<double> document;
    TSecondVariable second;
    std::vector<double> expected;
  };
  // Variable 1 is constituent 1 (maximum at 5 mM), variable 2 constituent 2, layer at 7 mM.
  const std::vector<TCase> cases = {
      {"1D", {10, 20, 3}, TSecondVariable::none, {5, 20, 3}},
      {"2D: the layer's concentration", {10, 20, 3}, TSecondVariable::layer, {5, 7, 3}},
      {"proportional: 10 mM / 20 mM, x = 5", {10, 20, 3}, TSecondVariable::proportional, {5, 10, 3}},
      {"proportional with variable 1 at 0 mM", {0, 20, 3}, TSecondVariable::proportional, {5, 5, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MaximumComposition(c.document, 1, 5, 1, 2, c.second, 7), c.expected);
  }
}

TEST(ImaginaryMax, ProportionalScanMaximumIsReproduced) {
  // A proportional 1D scan moves Sodium with AmphA; the composition of its maximum must score
  // the scan's value again, which the composition with Sodium left fixed does not.
  TTestSettings settings;
  const TZWData document = ComplexBge(3);
  const std::vector<double> main = Concentrations(document);
  TScanMaximum scan;
  for (int i = 0; i <= 100; ++i) {
    std::vector<double> c = main;
    c[0] = i;
    c[2] = ProportionalConcentration(i, main[0], main[2]);
    const double f = Score(document, c);
    if (f > scan.imMax) scan = {f, static_cast<double>(i)};
  }
  ASSERT_GT(scan.imMax, 1e-3);
  const std::vector<double> at = MaximumComposition(main, 1, scan.imMaxPos, 1, 3,
                                                    TSecondVariable::proportional, 0);
  EXPECT_EQ(Score(document, at), scan.imMax);
  const std::vector<double> fixed =
      MaximumComposition(main, 1, scan.imMaxPos, 1, 3, TSecondVariable::none, 0);
  EXPECT_NE(Score(document, fixed), scan.imMax);
}

TEST(ImaginaryMax, Texts) {
  TScopedLocale locale('.');
  TImMaxPass p;
  p.pass = 3;
  p.best = 0.125;
  p.modifications = 2;
  p.level = 1;
  p.multiplier = 0.01;
  p.lastIndex = 2;
  p.lastValue = 37.5;
  EXPECT_EQ(CoordinatePassText(p, {"AmphA", "AmphB"}),
            "Pass = 3\nLast Imaginary Magnitude = 0.125\nLast Modified Constituent = AmphB\n"
            "Last Modified Concentration = 37.5\n# of Modifications = 2\n"
            "Actual Increment Multiplier (1/6) = 0.01\n<ESC> to STOP Calculation");
  p.pattern = {1, 0, -1};
  EXPECT_EQ(PatternPassText(p),
            "Pass = 3\nLast Imaginary Magnitude = 0.125\nPattern = [1, 0, -1]\n"
            "# of Modifications = 2\nActual Increment Multiplier (1/10) = 0.01\n"
            "<ESC> to STOP Calculation");
  EXPECT_EQ(CompositionListText({"AmphA", "AmphB"}, {49.6, 0.5}), "AmphA 49.6\nAmphB 0.5\n");
}

// From the scan's maximum the pattern search climbs a ridge toward dilution; with a small
// multiplier every pass improves for hundreds of passes, so the 100th improving pass doubles the
// multiplier again and takes one halving back.
TEST(ImaginaryMax, PatternSearchDoublesTheMultiplierAfterEveryHundredthImprovingPass) {
  TTestSettings settings;
  const TZWData document = ComplexBge(2);
  const TScanMaximum scan = ScanMaximum(document);
  ASSERT_GT(scan.imMax, 1e-3);
  std::vector<double> start = Concentrations(document);
  start[0] = scan.imMaxPos;
  TImMaxSettings s;
  s.patternSearch = true;
  s.multiplier = 1e-3;
  TSpeciesTables tables;
  TCountingRunControl control(250);
  std::vector<TImMaxPass> passes;
  MaximizeImaginaryPart(document, tables, start, scan.imMax, s, control,
                        [&](const TImMaxPass& p) { passes.push_back(p); });
  ASSERT_EQ(passes.size(), 250u);
  int doublings = 0;
  for (std::size_t i = 1; i < passes.size(); ++i) {
    const TImMaxPass& before = passes[i - 1];
    const TImMaxPass& after = passes[i];
    const bool improved = before.modifications > (i >= 2 ? passes[i - 2].modifications : 0);
    double expected = before.multiplier;
    int level = before.level;
    if (!improved) {
      expected *= 0.5;
      ++level;
    } else if (before.pass % 100 == 0) {
      expected *= 2;
      --level;
      ++doublings;
    }
    EXPECT_EQ(after.multiplier, expected) << "pass " << after.pass;
    EXPECT_EQ(after.level, level) << "pass " << after.pass;
  }
  // Passes 100 and 200 improved: both doublings were reached.
  EXPECT_EQ(doublings, 2);
  EXPECT_EQ(passes[100].multiplier, 2 * passes[99].multiplier);
}
