// The buffer-capacity search: the grid walk (row 1 fastest, steps below 1), the acceptance
// limits, the buffer capacity against an independent full calculation, the range and best
// composition bookkeeping, the estimate text.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/bc_search.h"
#include "analysis/species_tables.h"
#include "engine/calculate_document.h"
#include "engine/engine_fixtures.h"
#include "engine/run_control.h"
#include "support/raises.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// Acetate, Tris and histidine buffered, sodium-like "strong" last.
TZWData BufferDocument(bool correction = true) {
  using namespace buffers;
  return MakeDocument({Bge("Acetic acid", 20, Acetate()), Bge("Tris", 15, Tris()),
                       Bge("Histidine", 5, Histidine()), Bge("strong", 10, Sodium())},
                      {}, correction);
}

// Every composition passes.
TBCLimits OpenLimits() {
  TBCLimits l;
  l.condMin = 0;
  l.condMax = 1e9;
  l.pHMin = -100;
  l.pHMax = 100;
  l.ISMin = 0;
  l.ISMax = 1e9;
  l.BCMin = 0;
  return l;
}

// The fractions of every point.
class TRecordingControl : public TRunControl {
 public:
  bool AfterPoint(double fraction) override {
    fractions.push_back(fraction);
    return stopAt > 0 && static_cast<int64_t>(fractions.size()) >= stopAt;
  }
  std::vector<double> fractions;
  int64_t stopAt = 0;
};

struct TVisited {
  std::vector<double> c;  // of the constituents 1..nBGE
  TBCAccepted point;
};

std::vector<TVisited> RunSearch(TBCSearch& search, TZWData copy, TRunControl& control) {
  TSpeciesTables tables;
  std::vector<TVisited> visited;
  search.Run(copy, tables, control, [&](const TBCAccepted& p, const TZWData& d) {
    TVisited v;
    for (const TConstituentB& b : d.bge.items) v.c.push_back(b.c);
    v.point = p;
    visited.push_back(v);
  });
  return visited;
}

// pH of a document by the full calculation.
double FullPH(TZWData doc) {
  EXPECT_EQ(CalculateDocumentResults(doc, false), 1);
  return doc.pH;
}

}  // namespace

TEST(BCSearch, RowsOfADocumentLeaveOutTheLastConstituent) {
  TTestSettings settings;
  const TZWData doc = BufferDocument();
  const std::vector<TBCRow> plain = BCRowsOf(doc, false);
  ASSERT_EQ(plain.size(), 3u);
  for (int32_t r = 1; r <= 3; ++r) {
    EXPECT_FALSE(plain[r - 1].pK);
    EXPECT_EQ(plain[r - 1].constituent, r);
    EXPECT_EQ(plain[r - 1].c0, doc.bge[r - 1].c);
    EXPECT_EQ(plain[r - 1].steps, 1);
  }
  // Histidine's three pKa values follow its row, in the charge-index order.
  const std::vector<TBCRow> withPK = BCRowsOf(doc, true);
  ASSERT_EQ(withPK.size(), 3u + 1 + 1 + 3);
  EXPECT_TRUE(withPK[5].pK);
  EXPECT_EQ(withPK[5].constituent, 3);
  EXPECT_EQ(withPK[5].pKPosition, 0);
  EXPECT_EQ(withPK[7].pKPosition, 2);
  EXPECT_EQ(withPK[7].c0, doc.bge[2].pKa[2]);
}

// Steps 3, 2 and 4: 24 points, row 1 through its three values before row 2 changes; the
// fraction of point k is k / 24.
TEST(BCSearch, WalksTheFullFactorialGridWithRowOneFastest) {
  TTestSettings settings;
  TBCSearch search;
  search.rows = BCRowsOf(BufferDocument(), false);
  search.rows[0].c0 = 10, search.rows[0].cMax = 30, search.rows[0].steps = 3;
  search.rows[1].c0 = 10, search.rows[1].cMax = 20, search.rows[1].steps = 2;
  search.rows[2].c0 = 2, search.rows[2].cMax = 8, search.rows[2].steps = 4;
  search.limits = OpenLimits();
  TRecordingControl control;
  const std::vector<TVisited> visited = RunSearch(search, BufferDocument(), control);

  ASSERT_EQ(visited.size(), 24u);
  EXPECT_EQ(search.points, 24);
  EXPECT_EQ(search.total, 24);
  EXPECT_FALSE(search.stopped);
  ASSERT_EQ(control.fractions.size(), 24u);
  std::size_t k = 0;
  for (int i3 = 0; i3 < 4; ++i3)
    for (int i2 = 0; i2 < 2; ++i2)
      for (int i1 = 0; i1 < 3; ++i1, ++k) {
        const std::vector<double> expected = {10.0 + 10 * i1, 10.0 + 10 * i2, 2.0 + 2 * i3, 10};
        EXPECT_EQ(visited[k].c, expected) << "point " << k;
        EXPECT_LT(std::fabs(control.fractions[k] - static_cast<double>(k) / 24), 4 * kEps);
      }
}

// All steps 1: the one point is the document's composition, as the evaluator gives it.
TEST(BCSearch, AllStepsOneEvaluatesTheCurrentComposition) {
  TTestSettings settings;
  TBCSearch search;
  TZWData doc = BufferDocument();
  search.rows = BCRowsOf(doc, true);
  search.limits = OpenLimits();
  TRecordingControl control;
  const std::vector<TVisited> visited = RunSearch(search, doc, control);
  ASSERT_EQ(visited.size(), 1u);
  ASSERT_EQ(control.fractions, std::vector<double>{0.0});

  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  ASSERT_EQ(tables.EvaluateComposition(doc, false), 1);
  EXPECT_EQ(visited[0].point.pH, doc.pH);
  EXPECT_EQ(visited[0].point.conductivity, doc.conductivity);
  EXPECT_EQ(visited[0].point.ionicStrength, doc.ionicStrength);
}

// Steps below 1 count as one step: one point, total 1, fraction 0.
TEST(BCSearch, StepsBelowOneAreOneStep) {
  TTestSettings settings;
  for (const int32_t steps : {0, -3}) {
    TBCSearch search;
    search.rows = BCRowsOf(BufferDocument(), false);
    search.rows[0].steps = steps;
    search.rows[0].cMax = 40;
    search.limits = OpenLimits();
    TRecordingControl control;
    const std::vector<TVisited> visited = RunSearch(search, BufferDocument(), control);
    ASSERT_EQ(visited.size(), 1u) << steps;
    EXPECT_EQ(visited[0].c[0], 20) << steps;
    EXPECT_EQ(search.total, 1) << steps;
    EXPECT_EQ(control.fractions, std::vector<double>{0.0}) << steps;
  }
}

// The limits are inclusive: a conductivity of exactly condMax is accepted, the next double
// below it as condMax refuses it; the same for the other limits.
TEST(BCSearch, LimitsAreInclusive) {
  TTestSettings settings;
  TBCSearch probe;
  probe.rows = BCRowsOf(BufferDocument(), false);
  probe.limits = OpenLimits();
  TCountingRunControl counting;
  const std::vector<TVisited> one = RunSearch(probe, BufferDocument(), counting);
  ASSERT_EQ(one.size(), 1u);
  const TBCAccepted p = one[0].point;
  const double below = -std::numeric_limits<double>::infinity();
  const double above = std::numeric_limits<double>::infinity();

  struct TCase {
    const char* name;
    double TBCLimits::*limit;
    double value;
    bool accepted;
  };
  const TCase cases[] = {
      {"condMax exactly", &TBCLimits::condMax, p.conductivity, true},
      {"condMax below", &TBCLimits::condMax, std::nextafter(p.conductivity, below), false},
      {"condMin exactly", &TBCLimits::condMin, p.conductivity, true},
      {"condMin above", &TBCLimits::condMin, std::nextafter(p.conductivity, above), false},
      {"pHMax exactly", &TBCLimits::pHMax, p.pH, true},
      {"pHMax below", &TBCLimits::pHMax, std::nextafter(p.pH, below), false},
      {"pHMin above", &TBCLimits::pHMin, std::nextafter(p.pH, above), false},
      {"ISMax exactly", &TBCLimits::ISMax, p.ionicStrength, true},
      {"ISMin above", &TBCLimits::ISMin, std::nextafter(p.ionicStrength, above), false},
      {"BCMin exactly", &TBCLimits::BCMin, p.bc, true},
      {"BCMin above", &TBCLimits::BCMin, std::nextafter(p.bc, above), false},
  };
  for (const TCase& c : cases) {
    TBCSearch search;
    search.rows = probe.rows;
    search.limits = OpenLimits();
    search.limits.*c.limit = c.value;
    TCountingRunControl control;
    EXPECT_EQ(RunSearch(search, BufferDocument(), control).size(), c.accepted ? 1u : 0u)
        << c.name;
    EXPECT_EQ(control.points, 1) << c.name;
  }
}

// The buffer capacity of an accepted point is 0.001 / |pH change| when 0.001 mM of "strong" is
// added; here both pH values come from full calculations of the two documents. The evaluator
// agrees with the full calculation to about 1e-12 in pH, and the pH change is about 1e-4, so
// the buffer capacity agrees to about 1e-8; 1e-6 leaves room.
TEST(BCSearch, BufferCapacityAgreesWithTwoFullCalculations) {
  TTestSettings settings;
  constexpr double kTolerance = 1e-6;
  for (const bool correction : {false, true}) {
    TZWData doc = BufferDocument(correction);
    TBCSearch search;
    search.rows = BCRowsOf(doc, false);
    search.rows[0].c0 = 5, search.rows[0].cMax = 25, search.rows[0].steps = 3;
    search.limits = OpenLimits();
    TCountingRunControl control;
    const std::vector<TVisited> visited = RunSearch(search, doc, control);
    ASSERT_EQ(visited.size(), 3u);
    for (const TVisited& v : visited) {
      TZWData point = doc;
      for (int32_t k = 0; k < 4; ++k) point.bge[k].c = v.c[static_cast<std::size_t>(k)];
      const double pH = FullPH(point);
      point.bge[3].c += 0.001;
      const double pH1 = FullPH(point);
      const double bc = 0.001 / std::fabs(pH1 - pH);
      EXPECT_LT(std::fabs(v.point.bc - bc) / bc, kTolerance) << correction;
      EXPECT_LT(std::fabs(v.point.pH - pH), 1e-10) << correction;
      EXPECT_EQ(v.point.bcPerConductivity, v.point.bc / v.point.conductivity);
    }
  }
}

// The best compositions and ranges; the last constituent's range entries are not reset by a
// search, so they run from the zeros of the start to its concentration.
TEST(BCSearch, KeepsTheBestCompositionAndTheRanges) {
  TTestSettings settings;
  TBCSearch search;
  search.rows = BCRowsOf(BufferDocument(), false);
  search.rows[0].c0 = 5, search.rows[0].cMax = 45, search.rows[0].steps = 5;
  search.rows[2].c0 = 1, search.rows[2].cMax = 9, search.rows[2].steps = 3;
  search.limits = OpenLimits();
  search.limits.pHMax = 100;
  TCountingRunControl control;
  const std::vector<TVisited> visited = RunSearch(search, BufferDocument(), control);
  ASSERT_EQ(visited.size(), 15u);

  double maxBC = 0, maxPerCond = 0;
  const TVisited* best = nullptr;
  for (const TVisited& v : visited) {
    if (v.point.bc > maxBC) maxBC = v.point.bc, best = &v;
    maxPerCond = std::max(maxPerCond, v.point.bcPerConductivity);
  }
  ASSERT_NE(best, nullptr);
  EXPECT_EQ(search.maxBC, maxBC);
  EXPECT_EQ(search.maxBCPerCond, maxPerCond);
  EXPECT_TRUE(best->point.newMaxBC);
  EXPECT_TRUE(visited[0].point.changed);
  ASSERT_EQ(search.maxBCComposition.size(), 3u);
  EXPECT_EQ(search.maxBCComposition[0], best->c[0]);
  EXPECT_EQ(search.maxBCComposition[2], best->c[2]);

  EXPECT_EQ(search.minValid[1], 5);
  EXPECT_EQ(search.maxValid[1], 45);
  EXPECT_EQ(search.minValid[2], 15);
  EXPECT_EQ(search.maxValid[2], 15);
  EXPECT_EQ(search.minValid[3], 1);
  EXPECT_EQ(search.maxValid[3], 9);
  EXPECT_EQ(search.minValid[4], 0);
  EXPECT_EQ(search.maxValid[4], 10);

  // Applied, the best composition is the document's; a search that accepts nothing keeps it.
  TZWData doc = BufferDocument();
  ASSERT_TRUE(search.ApplyMaxBC(doc));
  EXPECT_EQ(doc.bge[0].c, best->c[0]);
  EXPECT_EQ(doc.bge[2].c, best->c[2]);
  search.limits.pHMin = 99;
  EXPECT_TRUE(RunSearch(search, BufferDocument(), control).empty());
  EXPECT_EQ(search.maxBCComposition[0], best->c[0]);
  EXPECT_EQ(search.maxBC, 0);
}

TEST(BCSearch, ApplyWithoutAnAcceptedCompositionWritesNothing) {
  TTestSettings settings;
  const TBCSearch search;
  TZWData doc = BufferDocument();
  const TZWData before = doc;
  EXPECT_FALSE(search.ApplyMaxBC(doc));
  EXPECT_EQ(doc.bge[0].c, before.bge[0].c);
}

// pK rows write the pKa values of the constituent before them.
TEST(BCSearch, PKRowsVaryThePKaValues) {
  TTestSettings settings;
  TBCSearch search;
  search.rows = BCRowsOf(BufferDocument(), true);
  // Row 2 is the pKa of acetic acid.
  ASSERT_TRUE(search.rows[1].pK);
  search.rows[1].c0 = 4, search.rows[1].cMax = 5, search.rows[1].steps = 2;
  search.limits = OpenLimits();
  TCountingRunControl control;
  std::vector<double> pKa;
  TSpeciesTables tables;
  TZWData copy = BufferDocument();
  search.Run(copy, tables, control,
             [&](const TBCAccepted&, const TZWData& d) { pKa.push_back(d.bge[0].pKa[0]); });
  EXPECT_EQ(pKa, (std::vector<double>{4, 5}));
}

// A stop after point k ends the search there.
TEST(BCSearch, StopsAfterThePointTheControlStopsAt) {
  TTestSettings settings;
  TBCSearch search;
  search.rows = BCRowsOf(BufferDocument(), false);
  search.rows[0].steps = 10;
  search.rows[0].cMax = 40;
  search.limits = OpenLimits();
  TRecordingControl control;
  control.stopAt = 4;
  EXPECT_EQ(RunSearch(search, BufferDocument(), control).size(), 4u);
  EXPECT_TRUE(search.stopped);
  EXPECT_EQ(search.points, 4);
}

TEST(BCSearch, RefusesRowsTheDocumentDoesNotHave) {
  TTestSettings settings;
  const std::string refusal =
      "Internal error: buffer-capacity search: a row names a constituent or pKa value that the "
      "document does not have";
  const TBCRow bad[] = {{false, 4, 0, 1, 1, 1}, {false, 0, 0, 1, 1, 1}, {true, 1, 1, 1, 1, 1}};
  for (const TBCRow& row : bad) {
    TBCSearch search;
    search.rows = {row};
    TSpeciesTables tables;
    TCountingRunControl control;
    TZWData copy = BufferDocument();
    EXPECT_EQ(Raised([&] { search.Run(copy, tables, control, nullptr); }), refusal);
    EXPECT_EQ(control.points, 0);
  }
}

TEST(BCSearch, EstimateText) {
  struct TCase {
    int64_t points;
    double total, elapsedDays;
    const char* text;
  };
  const TCase cases[] = {
      {100, 200, 0.25, "100/200; Estimate: 6 hr 0 min 0 sec"},
      {100, 600, 0.5, "100/600; Estimate: 2 days 12 hr 0 min 0 sec"},
      {100, 300, 0.015625, "100/300; Estimate: 0 hr 45 min 0 sec"},
      {200, 400, 0.5078125 / 24, "200/400; Estimate: 0 hr 30 min 28 sec"},
      {8000, 8000, 0.01, "8000/8000; Estimate: 0 hr 0 min 0 sec"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(BCEstimateText(c.points, c.total, c.elapsedDays), c.text);
}

// A point whose equilibrium is not solved (here 1e6 mM of histidine with the correction) is
// not judged by the values the previous point left: it is skipped and counted.
TEST(BCSearch, SkipsPointsWhoseEquilibriumIsNotSolved) {
  TTestSettings settings;
  TBCSearch search;
  search.rows = BCRowsOf(BufferDocument(true), false);
  search.rows[2].c0 = 5, search.rows[2].cMax = 1e6, search.rows[2].steps = 2;
  search.rows[1].c0 = 10, search.rows[1].cMax = 20, search.rows[1].steps = 3;
  search.limits = OpenLimits();
  TCountingRunControl control;
  const std::vector<TVisited> visited = RunSearch(search, BufferDocument(true), control);
  EXPECT_EQ(control.points, 6);
  EXPECT_EQ(search.failedEvaluations, 3);
  ASSERT_EQ(visited.size(), 3u);
  for (const TVisited& v : visited) EXPECT_EQ(v.c[2], 5);
}
