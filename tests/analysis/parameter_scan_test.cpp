// The parameter scans against the full calculation of the same compositions, their point
// sequences, stops and refusals, and the complex-interval analysis.

#include "analysis/parameter_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/scan_buffer_capacity.h"
#include "analysis/species_tables.h"
#include "engine/calc_results.h"
#include "engine/calculate_document.h"
#include "engine/engine_fixtures.h"
#include "engine/run_control.h"
#include "numerics/services.h"
#include "support/allocation_counter.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// Evaluator and full calculation share the solver; they differ by rounding in the matrix
// product and the eigen solver only.
constexpr double kAgreement = 1e-12;

// Weak acid, weak base and counter-ion.
TZWData ThreeConstituents(bool withAnalyte) {
  // The tests address these by position: MES is variable 1, Tris 2 and sodium 3. Sodium, being
  // last, is also the constituent that the buffer capacity changes.
  std::vector<TConstituentA> analytes;
  if (withAnalyte) analytes.push_back(Analyte("Benzoate", buffers::Benzoate()));
  return MakeDocument({Bge("MES", 20, buffers::Mes()), Bge("Tris", 10, buffers::Tris()),
                       Bge("Na", 5, buffers::Sodium())},
                      analytes, true);
}

// Two ampholytes whose system eigenvalues are complex for about 63..71 mM of the first.
TZWData TwoAmpholytes() {
  return MakeDocument({Bge("AmphoA", 10, {{-1, 6.0, 20.0}, {1, 2.5, 25.0}}),
                       Bge("AmphoB", 20, {{-1, 7.0, 28.0}, {1, 5.0, 31.0}})},
                      {}, true);
}

// The steps are a double and count points, not intervals: 100 gives 100 points, both ends
// included.
TScanRequest Request1D(int32_t variable, double from, double to, double steps) {
  TScanRequest r;
  r.variable1 = variable;
  r.from = from;
  r.to = to;
  r.steps = steps;
  return r;
}

// Variable 1 runs along the points of a layer, variable 2 from layer to layer; steps2 is the
// number of layers.
TScanRequest Request2D(int32_t v1, double from, double to, double steps, int32_t v2, double from2,
                       double to2, double steps2) {
  TScanRequest r = Request1D(v1, from, to, steps);
  r.variable2 = v2;
  r.from2 = from2;
  r.to2 = to2;
  r.steps2 = steps2;
  return r;
}

// Relative for values above 1 in size, absolute below: 200 against 202 gives about 0.0099, while 0
// against 1e-13 gives 1e-13 and not 1, so quantities near zero do not fail on rounding.
double RelErr(double a, double b) {
  return std::fabs(a - b) / std::max({std::fabs(a), std::fabs(b), 1.0});
}

// Point i of arrays `a` against CalculateDocumentResults of `doc`.
void ExpectPointIsFullCalculation(const TScanArrays& a, int64_t i, TZWData doc, int32_t N) {
  ASSERT_EQ(CalculateDocumentResults(doc, false), 1);
  const TCalcResults& full = CalcSettings().Results();
  // Layout of the arrays, counted from 1: pH, ionic strength, conductivity, the scanned
  // concentration x in 4, then N real parts and N imaginary parts. For N = 3 the real parts are in
  // 5 to 7 and the imaginary ones in 8 to 10.
  EXPECT_LT(RelErr(a[1][i], doc.pH), kAgreement);
  EXPECT_LT(RelErr(a[2][i], doc.ionicStrength), kAgreement);
  EXPECT_LT(RelErr(a[3][i], doc.conductivity), kAgreement);
  for (int32_t j = 1; j <= N; ++j) {
    EXPECT_LT(RelErr(a[4 + j][i], full.systemEigenRe[j]), kAgreement) << "Re " << j;
    // An absolute bound of 1e-10, since imaginary parts are zero wherever the eigenvalues are
    // real.
    EXPECT_LT(std::fabs(a[N + 4 + j][i] - full.systemEigenIm[j]), kAgreement * 100) << "Im " << j;
  }
}

TEST(ParameterScan, PointsRunFromFromToExactlyTo) {
  struct TCase {
    double from, to, steps;
    int64_t points;
  };
  // A plain range, a single step that is raised to two points, a step that has no exact binary
  // value, and a range that runs downwards.
  const TCase cases[] = {{0, 100, 100, 100}, {0, 100, 1, 2}, {0.1, 0.7, 3, 3}, {5, 1, 7, 7}};
  TTestSettings settings;
  const TZWData doc = ThreeConstituents(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " .. " + std::to_string(c.to));
    TScanResults r;
    TSpeciesTables tables;
    TCountingRunControl control;
    ASSERT_EQ(Scan1D(r, Request1D(1, c.from, c.to, c.steps), doc, tables, control),
              TScanStatus::completed);
    ASSERT_EQ(r.Points(), c.points);
    // The control is called once for each point, the last one included.
    EXPECT_EQ(control.points, c.points);
    EXPECT_TRUE(r.dataReady);
    const std::vector<double>& x = r.results1D[4];
    EXPECT_EQ(x[1], c.from);
    EXPECT_EQ(x[static_cast<std::size_t>(c.points)], c.to);  // not the accumulated sum
    // n points have n - 1 intervals: 0.1 to 0.7 in 3 points gives a step of 0.3.
    const double step = (c.to - c.from) / static_cast<double>(c.points - 1);
    // The last interval is left out because its end is set to the requested value and takes up the
    // rounding of the steps before it. With two points there is nothing left to check.
    for (int64_t i = 2; i < c.points; ++i)
      EXPECT_LT(std::fabs(x[i] - x[i - 1] - step), 8 * kEps * std::fabs(c.to) + 8 * kEps);
  }
}

TEST(ParameterScan, EveryPointIsTheFullCalculationOfItsComposition) {
  TTestSettings settings;
  struct TCase {
    const char* name;
    TZWData doc;
  };
  const TCase cases[] = {{"three constituents", ThreeConstituents(false)},
                         {"with an analyte", ThreeConstituents(true)},
                         {"ampholytes, complex", TwoAmpholytes()}};
  // One TSpeciesTables serves both scans of a case, so the second scan must not depend on what the
  // first left in it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t N = c.doc.bge.Count();
    TSpeciesTables tables;
    TCountingRunControl control;
    TScanResults r1;
    ASSERT_EQ(Scan1D(r1, Request1D(1, 1, 90, 7), c.doc, tables, control), TScanStatus::completed);
    // First, middle and last point, at 1, 45.5 and 90.
    for (int64_t i : {1, 4, 7}) {
      TZWData point = c.doc;
      // The concentration is read back from the scan's own x array; computing it again could
      // differ in the last bit and blur the comparison.
      point.bge[0].c = r1.results1D[4][i];
      ExpectPointIsFullCalculation(r1.results1D, i, point, N);
    }
    TScanResults r2;
    ASSERT_EQ(Scan2D(r2, Request2D(1, 1, 90, 5, 2, 2, 30, 3), c.doc, tables, control),
              TScanStatus::completed);
    // The outer layers, at 2 and 30, each at its second point (23.25) and its last (90).
    for (int64_t l : {1, 3})
      for (int64_t i : {2, 5}) {
        TZWData point = c.doc;
        point.bge[0].c = r2.results2D[l][4][i];
        point.bge[1].c = r2.layerValues[l];
        ExpectPointIsFullCalculation(r2.results2D[l], i, point, N);
      }
  }
}

TEST(ParameterScan, EachLayerIsTheOneDimensionalScanAtItsConcentration) {
  TTestSettings settings;
  const TZWData doc = ThreeConstituents(true);
  TSpeciesTables tables;
  TCountingRunControl control;
  TScanResults r2;
  // The variables are swapped here: Tris runs along x and MES from layer to layer, so the layer's
  // document below changes bge[0].
  ASSERT_EQ(Scan2D(r2, Request2D(2, 0, 40, 9, 1, 5, 25, 4), doc, tables, control),
            TScanStatus::completed);
  ASSERT_TRUE(r2.Has2D());
  EXPECT_EQ(r2.layerValues[1], 5);
  EXPECT_EQ(r2.layerValues[4], 25);
  for (int64_t l = 1; l <= r2.Layers(); ++l) {
    TZWData layerDoc = doc;
    layerDoc.bge[0].c = r2.layerValues[l];
    TScanResults r1;
    ASSERT_EQ(Scan1D(r1, Request1D(2, 0, 40, 9), layerDoc, tables, control),
              TScanStatus::completed);
    // Compared to the bit, all arrays including x: a layer takes the same path through the
    // evaluator as a 1D scan, so not even rounding may differ.
    for (int32_t k = 1; k <= r2.Quantities(); ++k) EXPECT_EQ(r2.results2D[l][k], r1.results1D[k]);
  }
  // The display buffer holds layer 1 after the scan.
  EXPECT_EQ(r2.results1D, r2.results2D[1]);
}

TEST(ParameterScan, OneLayerLiesAtFrom2) {
  TTestSettings settings;
  TSpeciesTables tables;
  TCountingRunControl control;
  TScanResults r;
  // Unlike the points of a 1D scan, a single layer is not raised to two. It lies at 5, and the
  // upper end 9 has no effect.
  ASSERT_EQ(Scan2D(r, Request2D(1, 0, 10, 3, 3, 5, 9, 1), ThreeConstituents(false), tables,
                   control),
            TScanStatus::completed);
  ASSERT_EQ(r.Layers(), 1);
  EXPECT_EQ(r.layerValues[1], 5);
  EXPECT_EQ(control.points, 3);
}

TEST(ParameterScan, SecondVariableKeepsItsRatio) {
  // (main concentration of variable 1, of variable 2, x, expected concentration of variable 2)
  struct TCase {
    double c1, c2, x, expected;
  };
  // The ratio comes from the document: 20 / 10 times 5 gives 10. With variable 1 at 0 there is no
  // ratio, and variable 2 takes the value of x itself, 5 or 12.
  const TCase cases[] = {{10, 20, 5, 10}, {0, 20, 5, 5}, {0, 20, 12, 12}};
  TTestSettings settings;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.c1) + " / " + std::to_string(c.c2));
    TZWData doc = ThreeConstituents(false);
    doc.bge[0].c = c.c1;
    doc.bge[1].c = c.c2;
    // The scan needs two points, but only the first, at exactly x, is compared.
    TScanRequest q = Request1D(1, c.x, c.x + 1, 2);
    q.variable2 = 2;
    q.secondInProportion = true;
    TSpeciesTables tables;
    TCountingRunControl control;
    TScanResults r;
    ASSERT_EQ(Scan1D(r, q, doc, tables, control), TScanStatus::completed);
    TZWData point = doc;
    point.bge[0].c = c.x;
    point.bge[1].c = c.expected;
    ExpectPointIsFullCalculation(r.results1D, 1, point, 3);
  }
}

// What array 5 holds is recognised from the scan's document alone: plain and proportional
// scans with and without the buffer capacity, and undecided when the document is no longer
// the scan's or the stored values are not its own.
TEST(ParameterScan, Array5IsDecidedByEvaluatingPointsAgain) {
  TTestSettings settings;
  const TZWData doc = ThreeConstituents(false);
  struct TCase {
    const char* name;
    bool bufferCapacity, proportional;
    // Applied to copies after the scan has completed, so the stored arrays and the document can be
    // made to disagree.
    std::function<void(TZWData&, TScanResults&)> change;  // after the scan
    TArray5Content expected;
  };
  const auto none = [](TZWData&, TScanResults&) {};
  const std::vector<TCase> cases = {
      {"1D with BC", true, false, none, TArray5Content::bufferCapacity},
      {"1D without BC", false, false, none, TArray5Content::realPart},
      {"proportional with BC", true, true, none, TArray5Content::bufferCapacity},
      {"proportional without BC", false, true, none, TArray5Content::realPart},
      {"another document", true, false, [](TZWData& d, TScanResults&) { d.bge[1].c = 11; },
       TArray5Content::undecided},
      {"array 5 neither", false, false,
       [](TZWData&, TScanResults& r) {
         // A value that is neither the buffer capacity nor the real part of any of these
         // compositions.
         for (double& v : r.results1D[5]) v = 1234.5;
       },
       TArray5Content::undecided},
      {"points disagree", false, false,
       [](TZWData& d, TScanResults& r) {
         // The middle point's array 5 made the buffer capacity of its composition.
         TZWData copy = d;
         TSpeciesTables t;
         // Point 3 of 5 between 5 and 40 lies at 22.5.
         copy.bge[0].c = r.results1D[4][3];
         t.BuildSpeciesTables(copy);
         t.EvaluateComposition(copy, false);
         // Saved before the second evaluation, which overwrites copy.pH.
         const double pH0 = copy.pH;
         // Sodium, the last constituent, is the one that is increased, as in the scan itself.
         copy.bge[2].c += kScanBufferCapacityStep;
         t.EvaluateComposition(copy, false);
         // Now this point speaks for the buffer capacity and the others for the real part. One
         // contradicting point is enough to leave the content undecided.
         r.results1D[5][3] = ScanBufferCapacity(pH0, copy.pH);
       },
       TArray5Content::undecided},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScanRequest q = Request1D(1, 5, 40, 5);
    q.bufferCapacity = c.bufferCapacity;
    q.variable2 = 2;
    q.secondInProportion = c.proportional;
    TSpeciesTables tables;
    TCountingRunControl control;
    TScanResults r;
    ASSERT_EQ(Scan1D(r, q, doc, tables, control), TScanStatus::completed);
    TZWData document = doc;
    c.change(document, r);
    // The document's own calculation results stay as they were.
    TZWData calculated = doc;
    // Puts known values into the main results just before the decision, which evaluates points of
    // its own. They are copied below because Results() is one shared object that a later
    // calculation would change.
    ASSERT_EQ(CalculateDocumentResults(calculated, true), 1);
    const std::vector<double> re = CalcSettings().Results().systemEigenRe;
    const std::vector<double> im = CalcSettings().Results().systemEigenIm;
    // Tables the scan never filled: the decision must build what it needs from the document.
    TSpeciesTables fresh;
    EXPECT_EQ(DecideArray5(r, document, fresh), c.expected);
    EXPECT_EQ(CalcSettings().Results().systemEigenRe, re);
    EXPECT_EQ(CalcSettings().Results().systemEigenIm, im);
  }
  // Without 1D arrays nothing is decided.
  TScanResults empty;
  TSpeciesTables tables;
  EXPECT_EQ(DecideArray5(empty, doc, tables), TArray5Content::undecided);
}

TEST(ParameterScan, BufferCapacityIsTheResponseToTheLastConstituent) {
  TTestSettings settings;
  const TZWData doc = MakeDocument(
      {Bge("Tris", 20, buffers::Tris()), Bge("HCl", 10, buffers::Chloride())}, {}, true);
  // Variable 1 is Tris; the chloride, last in the BGE, is the constituent whose small increase
  // gives the pH response.
  TScanRequest q = Request1D(1, 15, 40, 4);
  q.bufferCapacity = true;
  TSpeciesTables tables;
  TCountingRunControl control;
  TScanResults r;
  ASSERT_EQ(Scan1D(r, q, doc, tables, control), TScanStatus::completed);
  EXPECT_TRUE(r.bufferCapacityInArray5);
  for (int64_t i = 1; i <= r.Points(); ++i) {
    TZWData a = doc, b = doc;
    // Both documents get the scanned concentration, and only b then gets the additional step of
    // the last constituent.
    a.bge[0].c = b.bge[0].c = r.results1D[4][i];
    b.bge[1].c += kScanBufferCapacityStep;
    // b goes first on purpose: the check of array 6 below reads the main results, which must be
    // those of the unchanged composition a.
    ASSERT_EQ(CalculateDocumentResults(b, false), 1);
    ASSERT_EQ(CalculateDocumentResults(a, false), 1);
    const double expected = kScanBufferCapacityStep / std::fabs(b.pH - a.pH);
    // The pH difference carries the solver's rounding of two pH values, about 1e-9 of it.
    EXPECT_LT(RelErr(r.results1D[5][i], expected), 1e-6) << i;
    // The other real parts stay in their own arrays.
    EXPECT_LT(RelErr(r.results1D[6][i], CalcSettings().Results().systemEigenRe[2]), kAgreement);
  }
  struct TBC {
    double pH0, pH, bc;
  };
  // The step is 0.001, so a pH change of 0.001 gives 1 and one of -0.002 gives 0.5; the sign does
  // not count. With no change at all the function returns 1e100 instead of dividing by zero.
  for (const TBC& c : {TBC{7, 7, 1e100}, TBC{7, 7.001, 1.0}, TBC{5, 4.998, 0.5}})
    EXPECT_LT(RelErr(ScanBufferCapacity(c.pH0, c.pH), c.bc), 1e-9);
}

TEST(ParameterScan, StopAtPointKLeavesKPoints) {
  TTestSettings settings;
  const TZWData doc = ThreeConstituents(false);
  for (bool twoD : {false, true}) {
    SCOPED_TRACE(twoD ? "2D" : "1D");
    TSpeciesTables tables;
    // The control asks for the stop at its seventh point. In the 2D case, with 5 points in a
    // layer, that is the second point of layer 2, so the stop must end the loop over the layers
    // too.
    TCountingRunControl control(7);
    TScanResults r;
    const TScanStatus status = twoD
                                   ? Scan2D(r, Request2D(1, 1, 10, 5, 2, 1, 3, 3), doc, tables, control)
                                   : Scan1D(r, Request1D(1, 1, 10, 10), doc, tables, control);
    EXPECT_EQ(status, TScanStatus::stopped);
    EXPECT_EQ(control.points, 7);
    EXPECT_FALSE(r.dataReady);
    // Points 1..7 computed (pH set), the others untouched.
    int64_t computed = 0;
    // A point counts as computed when its pH is not 0. This relies on the arrays being zero before
    // the scan and on no composition here having a pH of exactly 0.
    if (twoD) {
      for (int64_t l = 1; l <= r.Layers(); ++l)
        for (int64_t i = 1; i <= r.Points(); ++i) computed += r.results2D[l][1][i] != 0;
    } else {
      for (int64_t i = 1; i <= r.Points(); ++i) computed += r.results1D[1][i] != 0;
    }
    EXPECT_EQ(computed, 7);
  }
}

// A refused scan leaves what a completed one made: run values, arrays and dataReady.
TEST(ParameterScan, RefusedScanKeepsThePresentResults) {
  TTestSettings settings;
  const TZWData doc = ThreeConstituents(false);
  struct TCase {
    const char* name;
    bool twoD;
    TScanRequest request;
    TScanStatus status;
  };
  // Just over the limit for one scan.
  TScanRequest tooLarge = Request1D(1, 0, 10, 1000001);
  TScanRequest negative = Request1D(1, -1, 10, 3);
  // Neither number of steps is too large alone, but 100001 x 101 = 10,100,101 points exceed the
  // limit for the total.
  TScanRequest tooLarge2D = Request2D(1, 0, 10, 100001, 2, 1, 2, 101);
  TScanRequest negative2D = Request2D(1, 0, 10, 50, 2, -1, 2, 4);
  TScanRequest noMemory = Request2D(1, 0, 10, 50, 2, 1, 2, 4);
  // The 200 points are well within the step limits, so only the memory limit can refuse this scan.
  noMemory.memoryLimit = 1000;
  const TCase cases[] = {
      {"too many steps", false, tooLarge, TScanStatus::tooManySteps},
      {"negative", false, negative, TScanStatus::negativeRange},
      {"too many total steps", true, tooLarge2D, TScanStatus::tooManyTotalSteps},
      {"negative 2D", true, negative2D, TScanStatus::negativeRange},
      {"not enough memory", true, noMemory, TScanStatus::outOfMemory},
  };
  // Each refusal is tried on top of both kinds of results, because a 2D scan leaves layer arrays
  // that a refused 1D scan must not drop either.
  for (bool first2D : {false, true})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (first2D ? " after a 2D scan" : " after a 1D scan"));
      TSpeciesTables tables;
      TCountingRunControl control;
      TScanResults r;
      ASSERT_EQ(first2D ? Scan2D(r, Request2D(1, 1, 9, 6, 2, 2, 4, 3), doc, tables, control)
                        : Scan1D(r, Request1D(1, 1, 9, 6), doc, tables, control),
                TScanStatus::completed);
      // A full copy, taken before the refused request touches r, which still holds the completed
      // scan.
      const TScanResults before = r;
      EXPECT_EQ(c.twoD ? Scan2D(r, c.request, doc, tables, control)
                       : Scan1D(r, c.request, doc, tables, control),
                c.status);
      EXPECT_TRUE(r.dataReady);
      EXPECT_EQ(r.steps, before.steps);
      EXPECT_EQ(r.steps2, before.steps2);
      EXPECT_EQ(r.from, before.from);
      EXPECT_EQ(r.to2, before.to2);
      EXPECT_EQ(r.steps2Alloc, before.steps2Alloc);
      EXPECT_EQ(r.results1D, before.results1D);
      EXPECT_EQ(r.results2D, before.results2D);
      EXPECT_EQ(r.layerValues, before.layerValues);
      EXPECT_EQ(r.Has2D(), first2D);
    }
}

TEST(ParameterScan, VariableRefusalsClearDataReadyOnly) {
  TTestSettings settings;
  const TZWData doc = ThreeConstituents(false);
  struct TCase {
    bool twoD, proportional;
    int32_t v1, v2;
    TScanStatus status;
    const char* message;
  };
  // Variables count from 1, so 0 and -1 are no constituents. In a 2D scan a wrong second variable
  // gives the same message as a wrong first one; only the proportional 1D scan has a message of
  // its own for it. Equal variables are worded differently in 1D and 2D.
  const TCase cases[] = {
      {false, false, 0, 2, TScanStatus::notConstituent, "Choose Constituent Only."},
      {false, true, 1, -1, TScanStatus::notConstituent2, "Choose 2nd Constituent Only."},
      {false, true, 2, 2, TScanStatus::sameConstituents1D, "2nd Constituents Cannot Be The Same."},
      {true, false, 1, 0, TScanStatus::notConstituent, "Choose Constituent Only."},
      {true, false, 3, 3, TScanStatus::sameConstituents2D, "Constituents Cannot Be The Same."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.message);
    TSpeciesTables tables;
    TCountingRunControl control;
    TScanResults r;
    ASSERT_EQ(Scan1D(r, Request1D(1, 1, 9, 4), doc, tables, control), TScanStatus::completed);
    const TScanArrays before = r.results1D;
    // Request2D also serves the 1D cases, because a proportional scan takes its second constituent
    // from variable2.
    TScanRequest q = Request2D(c.v1, 1, 9, 4, c.v2, 1, 2, 2);
    q.secondInProportion = c.proportional;
    const TScanStatus status = c.twoD ? Scan2D(r, q, doc, tables, control)
                                      : Scan1D(r, q, doc, tables, control);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ScanStatusMessage(status, 0), c.message);
    // Unlike the refusals for range, size or memory, these mark the present data as not ready,
    // although the arrays themselves stay.
    EXPECT_FALSE(r.dataReady);
    EXPECT_EQ(r.results1D, before);
  }
  // The number of points appears in this message only, written out in full and not as 1e7.
  EXPECT_EQ(ScanStatusMessage(TScanStatus::outOfMemory, 1e7),
            "Not enough memory for a scan of 10000000 points.");
}

TEST(ParameterScan, AnalyteEigenvalueIsNoSystemEigenvalue) {
  TTestSettings settings;
  // The eigenvalue nearest an analyte mobility goes; the order of the others stays.
  struct TCase {
    std::vector<double> re, analytes, kept;
  };
  // The number to keep decides how many go. In the first case 30.00000000001 is taken for the
  // analyte's 30. In the second only one must go, and -5 does; nothing is removed for 100, whose
  // nearest eigenvalue is 60 away. In the third all are to be kept, so even an exact match stays.
  const TCase cases[] = {{{40, 30.00000000001, 20}, {30}, {40, 20}},
                         {{40, 30, 20, -5}, {-5.0000001, 100}, {40, 30, 20}},
                         {{40, 30}, {30}, {40, 30}}};
  for (const TCase& c : cases) {
    std::vector<double> re = c.re, im(c.re.size(), 0.0);
    // Marks the first eigenvalue, which is kept in each case, to show that the imaginary parts are
    // shortened together with the real ones.
    im[0] = 1;
    KeepSystemEigenvalues(re, im, c.kept.size(), c.analytes);
    EXPECT_EQ(re, c.kept);
    EXPECT_EQ(im[0], 1);
  }
  // A scan with analytes keeps exactly the BGE's eigenvalues, zeroing nothing it needs.
  const TZWData doc = MakeDocument({Bge("MES", 20, buffers::Mes()), Bge("His", 10, buffers::Histidine())},
                                   {Analyte("Benzoate", buffers::Benzoate()),
                                    Analyte("Imidazole", buffers::Imidazole())},
                                   true);
  TSpeciesTables tables;
  TCountingRunControl control;
  TScanResults r;
  // The scanned variable is histidine, so the composition of a point is rebuilt in bge[1]. The two
  // analytes must not appear among the N = 2 eigenvalues.
  ASSERT_EQ(Scan1D(r, Request1D(2, 1, 30, 4), doc, tables, control), TScanStatus::completed);
  for (int64_t i = 1; i <= 4; ++i) {
    TZWData point = doc;
    point.bge[1].c = r.results1D[4][i];
    ExpectPointIsFullCalculation(r.results1D, i, point, 2);
  }
}

// A BGE constituent at 0 mM and an identical analyte share one eigenvalue, which the evaluator's
// filter takes for the analyte's twice: it writes one system eigenvalue fewer than nBGE. The
// missing one is 0, not a value of an earlier evaluation.
TEST(ParameterScan, EigenvaluesTheEvaluatorDidNotWriteAreZero) {
  TTestSettings settings;
  const TZWData doc = MakeDocument({Bge("MES", 20, buffers::Mes()), Bge("Tris", 10, buffers::Tris()),
                                    Bge("Benzoic", 0, buffers::Benzoate())},
                                   {Analyte("Benzoate", buffers::Benzoate())}, true);
  TSpeciesTables tables;
  TCountingRunControl control;
  TScanResults r;
  // Benzoic acid from 10 mM down to 0: the last point follows points with three eigenvalues.
  ASSERT_EQ(Scan1D(r, Request1D(3, 10, 0, 3), doc, tables, control), TScanStatus::completed);
  // With N = 3, array 7 holds the third real part and array 10 the third imaginary part.
  for (int64_t i = 1; i <= 2; ++i) EXPECT_NE(r.results1D[7][i], 0) << i;
  EXPECT_EQ(r.results1D[7][3], 0);
  EXPECT_EQ(r.results1D[10][3], 0);
  // The two eigenvalues that remain keep their places in descending order; only the third place is
  // empty.
  EXPECT_LT(r.results1D[6][3], r.results1D[5][3]);
  EXPECT_NE(r.results1D[6][3], 0);
}

// A scan evaluates up to ten million points through one TScanPoint: once it is sized, a point
// costs no allocation, and its values are those of a fresh point to the bit.
TEST(ParameterScan, ReusedScanPointAllocatesNothing) {
  for (bool withAnalyte : {false, true}) {
    SCOPED_TRACE(withAnalyte ? "with an analyte" : "BGE only");
    TTestSettings settings;
    TZWData copy = ThreeConstituents(withAnalyte);
    TSpeciesTables tables;
    // The tables must be built before the first point. Later points change only concentrations and
    // use the same tables.
    tables.BuildSpeciesTables(copy);
    TScanPoint reused;
    // This first evaluation sizes the vectors of the point, and so it stays outside the count.
    ASSERT_EQ(EvaluateScanPoint(copy, tables, reused), 1);
    // The concentration changes each time, so values left in the reused point from the previous
    // round would differ from those of the fresh one.
    for (double c : {1.0, 7.5, 40.0}) {
      copy.bge[0].c = c;
      std::size_t requests = 0;
      {
        // The counter lives only inside these braces, around the one evaluation. The fresh point
        // and the messages of the checks may allocate and must come after it.
        TAllocationCount count;
        ASSERT_EQ(EvaluateScanPoint(copy, tables, reused), 1);
        requests = count.Requests();
      }
      EXPECT_EQ(requests, 0u) << c << " mM";
      TScanPoint fresh;
      ASSERT_EQ(EvaluateScanPoint(copy, tables, fresh), 1);
      EXPECT_EQ(reused.re, fresh.re) << c << " mM";
      EXPECT_EQ(reused.im, fresh.im) << c << " mM";
      EXPECT_EQ(reused.pH, fresh.pH) << c << " mM";
    }
  }
}

// Fills the results by hand, without a scan, so that the interval analysis gets exactly chosen
// imaginary parts. There must be at least one eigenvalue, and all rows need the same length. The
// pH and the real parts stay 0.
TScanResults IntervalFixture(const std::vector<std::vector<double>>& im) {
  // im[j][i]: eigenvalue j + 1, point i + 1; x = 10 (i + 1).
  TScanResults r;
  // Set before the arrays are sized, because Quantities() is used for that.
  r.count = static_cast<int32_t>(im.size());
  r.steps = static_cast<double>(im[0].size());
  // Not 1, so that the variable reported with the maximum can be told from the value 1 that stands
  // when nothing is found.
  r.variable1 = 2;
  r.results1D.assign(static_cast<std::size_t>(r.Quantities()) + 1,
                     std::vector<double>(im[0].size() + 1, 0.0));
  for (std::size_t i = 0; i < im[0].size(); ++i) {
    r.results1D[4][i + 1] = 10.0 * static_cast<double>(i + 1);
    // The imaginary parts start at array N + 5: with two eigenvalues they go to 7 and 8.
    for (std::size_t j = 0; j < im.size(); ++j)
      r.results1D[static_cast<std::size_t>(r.count) + 5 + j][i + 1] = im[j][i];
  }
  return r;
}

TEST(ParameterScan, ComplexIntervalIsBracketedByOnePointEachSide) {
  struct TCase {
    const char* name;
    std::vector<std::vector<double>> im;
    double start, end, width, imMax, imMaxPos;
    const char* caption;
  };
  // An imaginary part counts from 1e-9 on; 9e-10 does not. In the first case the points 30 and 40
  // are complex: the width is 40 - 30 = 10, the bracket 20 to 50, and 10 / 40 = 0.25. At either
  // end of the scan there is no further point, so the bracket stops at the end point itself. Of
  // equal maxima the first counts: 3 at 10, not at 20.
  const TCase cases[] = {
      {"middle", {{0, 0, 2e-9, 5, 0}, {0, 0, -2e-9, -5, 0}}, 20, 50, 10, 5, 40,
       "Complex Interval = [30, 40]\nInterval Width = 10\nImaginary Maximum = [40, 5]\n"
       "Width /  Position of Maximum = 0.25"},
      {"from the first point", {{3, 3, 1, 0}, {0, 0, 0, 0}}, 10, 40, 20, 3, 10,
       "Complex Interval = [10, 30]\nInterval Width = 20\nImaginary Maximum = [10, 3]\n"
       "Width /  Position of Maximum = 2"},
      {"to the last point", {{0, 0, 0, 1e-9}, {0, 0, 0, 0}}, 30, 40, 0, 1e-9, 40,
       "Complex Interval = [40, 40]\nInterval Width = 0\nImaginary Maximum = [40, 1E-9]\n"
       "Width /  Position of Maximum = 0"},
      {"none", {{0, 9e-10, 0}, {0, -9e-10, 0}}, 0, 0, 0, 0, 0, "No Imaginary Part Found."},
  };
  // The captions contain decimal numbers, so the separators are fixed for this test. The earlier
  // setting is restored at the end, which is reached even after a failure because the loop uses
  // only EXPECT.
  const TNumberLocale saved = NumberLocale();
  SetNumberLocale({'.', ','});
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TScanResults r = IntervalFixture(c.im);
    // Values as if from an earlier analysis; when nothing is found they must go back to 0 and not
    // stay at 7.
    r.intervalStart = r.intervalEnd = r.imMax = 7;
    bool found = false;
    EXPECT_EQ(AnalyzeComplexInterval(r, &found), c.caption);
    EXPECT_EQ(found, c.imMax != 0);
    EXPECT_EQ(r.intervalStart, c.start);
    EXPECT_EQ(r.intervalEnd, c.end);
    EXPECT_EQ(r.intervalWidth, c.width);
    EXPECT_EQ(r.imMax, c.imMax);
    EXPECT_EQ(r.imMaxPos, c.imMaxPos);
    EXPECT_EQ(r.imMaxVariable, found ? 2 : 1);
  }
  SetNumberLocale(saved);
}

TEST(ParameterScan, AmpholytesHaveAComplexInterval) {
  TTestSettings settings;
  TSpeciesTables tables;
  TCountingRunControl control;
  TScanResults r;
  // 80 points are about 1.26 mM apart, so several fall within the complex interval near 63 to 71
  // mM. The limits 50 and 80 below leave room for the bracketing points.
  ASSERT_EQ(Scan1D(r, Request1D(1, 0.1, 100, 80), TwoAmpholytes(), tables, control),
            TScanStatus::completed);
  EXPECT_TRUE(r.imaginaryFound);
  EXPECT_GT(r.intervalEnd, r.intervalStart);
  EXPECT_GT(r.intervalStart, 50);
  EXPECT_LT(r.intervalEnd, 80);
  EXPECT_GT(r.imMax, 1e-3);
  // Inside, the two eigenvalues of a pair: equal real parts, opposite imaginary parts.
  const TScanArrays& a = r.results1D;
  for (int64_t i = 1; i <= r.Points(); ++i) {
    // Array 7 is the first imaginary part, the positive one of the pair. Points below the
    // threshold have two real eigenvalues, for which the relations below need not hold.
    if (a[7][i] < r.imThreshold) continue;
    EXPECT_LT(RelErr(a[5][i], a[6][i]), 1e-12);
    EXPECT_EQ(a[8][i], -a[7][i]);
  }
}

TEST(ParameterScan, ProgressTexts) {
  struct TDuration {
    double seconds;
    const char* text;
  };
  // Leading units that are zero are left out, those in between are kept: 3605 = 3600 + 5 gives "1
  // h, 0 m, 5 s". Fractions of a second are cut off, not rounded, and zero or negative times give
  // an empty text.
  for (const TDuration& c : {TDuration{3605, "1 h, 0 m, 5 s"}, TDuration{59.9, "59 s"},
                             TDuration{90061.5, "1 d, 1 h, 1 m, 1 s"}, TDuration{120, "2 m, 0 s"},
                             TDuration{0, ""}, TDuration{-3, ""}})
    EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
  // With nothing done yet there is no rate to extrapolate from, and the function gives a large
  // finite number instead of dividing by zero.
  EXPECT_EQ(EstimateRemainingTime(10, 0), 10000);
  // A quarter done in 10 s leaves three quarters: 10 x 0.75 / 0.25 = 30 s.
  EXPECT_LT(std::fabs(EstimateRemainingTime(10, 0.25) - 30), 1e-9);
  // Whole days of elapsed time are not counted.
  EXPECT_LT(std::fabs(EstimateRemainingTime(86400 + 10, 0.5) - 10), 1e-9);
  // The percentage has one decimal and uses the separator that is passed in, not the number
  // locale: 12.345 becomes 12,3.
  EXPECT_EQ(ScanProgressText(0.12345, 45.7, false, ','), "Processing (12,3 %, 45 s)");
  EXPECT_EQ(ScanProgressText(0.5, 3605, true, '.'), "Processing (50.0 %, 1 h, 0 m, 5 s)");
}

TEST(ParameterScan, QuantityItems) {
  // Two constituents give 3 + 2 x 2 + 2 = 9 items. The scanned concentration is not among them, as
  // it is the x axis.
  const std::vector<std::string> items = ScanQuantityItems(2, false);
  const std::vector<std::string> expected{"pH",      "Ionic Strength",       "Conductivity",
                                          "Re EV 1", "Re EV 2",              "Im EV 1",
                                          "Im EV 2", "All Real EigenValues", "All Imaginary EigenValues"};
  EXPECT_EQ(items, expected);
  // With the buffer capacity in array 5, the item of the first real part is renamed and the list
  // keeps its length.
  EXPECT_EQ(ScanQuantityItems(2, true)[3], "BC");
  // Array 4, the x values, is skipped, so from the fourth item on the array number is the item's
  // index plus 2. The two "All" items stand for several arrays and give 0.
  const int32_t arrays[] = {1, 2, 3, 5, 6, 7, 8, 0, 0};
  for (int32_t q = 0; q < 9; ++q) EXPECT_EQ(ScanItemArray(q, 2), arrays[q]) << q;
}

}  // namespace
