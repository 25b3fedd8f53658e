// Every tool that recalculates or evaluates copies of the document leaves the main calculation
// results and the document's own results as they were, bit for bit: the amplitudes window, the
// "Matrix M" and "DELTA Matrix" texts and every other reader of the results must see the
// document, not the tool's last copy.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "analysis/bc_search.h"
#include "analysis/complexation.h"
#include "analysis/imaginary_max.h"
#include "analysis/numerical_derivatives.h"
#include "analysis/parameter_scan.h"
#include "analysis/species_tables.h"
#include "analysis/stability_scan.h"
#include "analysis/zone_amplitudes.h"
#include "engine/calculate_document.h"
#include "engine/complex_bge_fixture.h"
#include "engine/engine_fixtures.h"
#include "engine/own_results.h"
#include "engine/run_control.h"

namespace {

// Exact texts of doubles, so that two fingerprints are equal only for the same bits.
void Add(std::string& out, double x) {
  // The hexadecimal form keeps the whole mantissa and tells 0.0 from -0.0, and two NaNs give equal
  // texts although == would call them different. The semicolon keeps neighbouring numbers from
  // running together.
  char text[40];
  std::snprintf(text, sizeof text, "%a;", x);
  out += text;
}
void Add(std::string& out, const std::vector<double>& v) {
  // The count in front marks where one vector ends and the next begins: {1}, {2, 3} and {1, 2},
  // {3} hold the same numbers in the same order but give different texts.
  out += "[" + std::to_string(v.size()) + "]";
  for (const double x : v) Add(out, x);
}
void Add(std::string& out, const TMatrix& m) {
  out += "(" + std::to_string(m.nrows) + "x" + std::to_string(m.ncols) + ")";
  // TMatrix is indexed from 1 in both directions. With the dimensions in front, a 2x3 and a 3x2
  // matrix with the same elements in a row stay distinct.
  for (int r = 1; r <= m.nrows; ++r)
    for (int c = 1; c <= m.ncols; ++c) Add(out, m[r][c]);
}
void Add(std::string& out, const std::vector<TMatrix>& v) {
  out += "{" + std::to_string(v.size()) + "}";
  for (const TMatrix& m : v) Add(out, m);
}

// Joins the result fields in a fixed order into one text. A field that is not added here is not
// watched by these tests, so a new result array needs its own line.
std::string Fingerprint(const TCalcResults& r) {
  std::string out;
  Add(out, r.zoneProjectors);
  Add(out, r.systemMatrix);
  Add(out, r.deltaMatrix);
  out += r.deltaText;
  Add(out, r.zoneMobilities);
  // The flags carry no count; the 'v' or 'q' written right after them ends the run, so a changed
  // number of flags still changes the text.
  for (const bool b : r.zoneIsSystem) out += b ? '1' : '0';
  out += r.reportEquilibrium ? 'v' : 'q';
  Add(out, r.systemEigenIm);
  Add(out, r.systemEigenRe);
  Add(out, r.nonlinearMatrices);
  Add(out, r.eigenvectors);
  Add(out, r.eigenvectorsInv);
  Add(out, r.mobilitySlopes);
  Add(out, r.conductivitySlopes);
  Add(out, r.pHSlopes);
  Add(out, r.conductivityIncrements);
  Add(out, r.diffusionMatrix);
  Add(out, r.cH);
  Add(out, r.cOH);
  return out;
}

// Takes in the inputs (concentrations, mobilities, pKa) along with the calculated values, so a
// tool that restores the results but leaves a scanned concentration behind is noticed too.
std::string Fingerprint(const TZWData& d) {
  std::string out;
  for (const double x : {d.pH, d.ionicStrength, d.conductivity, d.resistivity, d.bufferCapacity,
                         d.eofMobility, d.eofMarkerTime})
    Add(out, x);
  Add(out, d.eigenmobilities);
  Add(out, d.eigenpeakTimes);
  for (const TConstituentB& b : d.bge.items) {
    Add(out, b.c);
    Add(out, b.uEff);
    Add(out, b.cForm);
    Add(out, b.u);
    Add(out, b.pKa);
  }
  for (const TConstituentA& a : d.analytes.items) {
    for (const double x : {a.uEff, a.tMax, a.condSignal, a.emd}) Add(out, x);
    Add(out, a.uv);
    Add(out, a.u);
    Add(out, a.pKa);
  }
  for (const TXY& p : d.electropherogram.points) {
    Add(out, p.x);
    Add(out, p.y);
  }
  return out;
}

// Forms of an anion that is fully dissociated at ordinary pH; z must be negative, otherwise the
// list is empty. StrongAnion(-2, 30) gives {-2, -12, 30} and {-1, -12, 20}: only the highest
// charge gets u, the lower ones a fixed 20.
std::vector<TForm> StrongAnion(int z, double u) {
  std::vector<TForm> forms;
  for (int k = -z; k >= 1; --k) forms.push_back({-k, -12.0, k == -z ? u : 20.0});
  return forms;
}

TZWData AnalyteDocument() {
  return MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      {Analyte("Chloride", StrongAnion(-1, 79.1))}, true);
}

// The measured case: acetic acid, sodium and a divalent ligand (mode 2); mode 3 adds a counterion.
TZWData LigandDocument(int mode) {
  // The mode itself is not stored in the document; DetectComplexationMode has to find it from the
  // constituents. Only 3 is tested for here, and each other value gives the three-constituent
  // document.
  std::vector<TConstituentB> bge = {Bge("Acetic acid", 20, buffers::Acetate()),
                                    Bge("Sodium", 10, buffers::Sodium()),
                                    Bge("Ligand", 3, StrongAnion(-2, 30))};
  if (mode == 3) bge.push_back(Bge("Potassium", 3, buffers::Potassium()));
  return MakeDocument(bge, {}, true);
}

// Acetate, Tris and histidine buffered, a strong constituent last (the buffer-capacity probe).
TZWData BufferDocument() {
  using namespace buffers;
  return MakeDocument({Bge("Acetic acid", 20, Acetate()), Bge("Tris", 15, Tris()),
                       Bge("Histidine", 5, Histidine()), Bge("strong", 10, Sodium())},
                      {}, true);
}

// In the order of the BGE, counted from 0, as the search in Maximise takes its start composition.
std::vector<double> Concentrations(const TZWData& d) {
  std::vector<double> c;
  for (const TConstituentB& b : d.bge.items) c.push_back(b.c);
  return c;
}

// Runs one complexation tool on the document: the mode is detected first, then Prepare, and only
// then Calculate or the plot. A failed ASSERT leaves just this helper, and the caller still
// compares its fingerprints.
void Complexation(const TZWData& document, bool plot) {
  TComplexation c;
  c.mode = DetectComplexationMode(document, true).mode;
  ASSERT_NE(c.mode, 0);
  ASSERT_EQ(c.Prepare(document), TComplexationStatus::ok);
  if (!plot) {
    // LigandDocument holds its ligand at 3, so an evaluation at 2 gives other numbers, and any of
    // them left in the main results would show.
    c.cL = 2;  // another concentration than the document's ligand
    ASSERT_EQ(c.Calculate(), TComplexationStatus::ok);
    return;
  }
  TCountingRunControl control;
  ASSERT_EQ(PlotComplexation(c, 1e-6, 10, 5, control, nullptr), TComplexationStatus::ok);
}

// Constituent 1 of ComplexBge over its complex interval.
TScanRequest ScanRequest() {
  // Nine points make steps of (80 - 40) / 8 = 5: 40, 45, ..., 80.
  TScanRequest r;
  r.variable1 = 1;
  r.from = 40;
  r.to = 80;
  r.steps = 9;
  return r;
}

// The 2D scan adds layers at 30, 35 and 40, 27 points in all. The 1D scan asks for the buffer
// capacity instead, which takes a further evaluation with the last constituent changed.
void Scan(const TZWData& document, bool twoD) {
  TScanResults results;
  TScanRequest r = ScanRequest();
  TSpeciesTables tables;
  TCountingRunControl control;
  if (twoD) {
    r.variable2 = 2;
    r.from2 = 30;
    r.to2 = 40;
    r.steps2 = 3;
    ASSERT_EQ(Scan2D(results, r, document, tables, control), TScanStatus::completed);
  } else {
    r.bufferCapacity = true;
    ASSERT_EQ(Scan1D(results, r, document, tables, control), TScanStatus::completed);
  }
}

void Maximise(const TZWData& document, bool pattern) {
  std::vector<double> start = Concentrations(document);
  // 60 lies in the middle of the range that ScanRequest covers. startIndex counts from 1 and the
  // vector from 0, so index 1 and start[0] mean the same constituent.
  start[0] = 60;
  TImMaxSettings s;
  s.patternSearch = pattern;
  s.startIndex = 1;
  s.startValue = start[0];
  TSpeciesTables tables;
  // The limit ends the search early; it need not converge here, it only has to evaluate
  // compositions. The pass count below proves that it did.
  TCountingRunControl control(pattern ? 3 : 5);
  int passes = 0;
  MaximizeImaginaryPart(document, tables, start, 0, s, control,
                        [&](const TImMaxPass&) { ++passes; });
  EXPECT_GT(passes, 0);
}

}  // namespace

TEST(OwnResults, ToolsOnCopiesLeaveTheMainResultsAndTheDocumentAsTheyWere) {
  // The tool gets the document by non-const reference, so one that writes into it can be caught by
  // the second fingerprint.
  struct TCase {
    const char* name;
    TZWData document;
    std::function<void(TZWData&)> tool;
  };
  const std::vector<TCase> cases = {
      {"amplitudes with pH responses", AnalyteDocument(),
       [](TZWData& d) {
         // Three constituents counted from 1, with index 0 as padding: the two of the BGE and then
         // the analyte. 21 and 9 differ from the document's 20 and 10, so the zones have real
         // amplitudes to compute.
         std::vector<double> sample = {0, 21, 9, 1};
         TZoneAmplitudes zones = ComputeZoneAmplitudes(d, CalcSettings().Results(), sample);
         ComputePHResponses(AmplitudeWorkingCopy(d), zones);
         ASSERT_EQ(zones.pHResponses.size(), 4u);
       }},
      {"complexation mode 1, Calculate", AnalyteDocument(),
       [](TZWData& d) { Complexation(d, false); }},
      {"complexation mode 1, Plot", AnalyteDocument(), [](TZWData& d) { Complexation(d, true); }},
      {"complexation mode 2, Calculate", LigandDocument(2),
       [](TZWData& d) { Complexation(d, false); }},
      {"complexation mode 2, Plot", LigandDocument(2), [](TZWData& d) { Complexation(d, true); }},
      {"complexation mode 3, Calculate", LigandDocument(3),
       [](TZWData& d) { Complexation(d, false); }},
      {"complexation mode 3, Plot", LigandDocument(3), [](TZWData& d) { Complexation(d, true); }},
      {"1D scan with buffer capacity", ComplexBge(3), [](TZWData& d) { Scan(d, false); }},
      {"2D scan", ComplexBge(3), [](TZWData& d) { Scan(d, true); }},
      {"pattern search", ComplexBge(3), [](TZWData& d) { Maximise(d, true); }},
      {"coordinate search", ComplexBge(3), [](TZWData& d) { Maximise(d, false); }},
      {"buffer-capacity search", BufferDocument(),
       [](TZWData& d) {
         TBCSearch search;
         search.rows = BCRowsOf(d, true);
         // Two steps in each row keep the number of combinations small.
         for (TBCRow& row : search.rows) row.steps = 2;
         TZWData copy = d;
         TSpeciesTables tables;
         TCountingRunControl control;
         int accepted = 0;
         search.Run(copy, tables, control, [&](const TBCAccepted&, const TZWData&) { ++accepted; });
         // Without an accepted composition the search might have done no work, and unchanged
         // fingerprints would prove nothing.
         EXPECT_GT(accepted, 0);
       }},
      {"NumDer", LigandDocument(2),
       [](TZWData& d) {
         TReportLines report;
         ASSERT_TRUE(NumericalDerivatives(d, report));
       }},
      {"stability scan", ComplexBge(3),
       [](TZWData& d) {
         TStabilityScanGrid grid;
         for (TAmpholyteGrid& a : grid.ampholyte) {
           // Concentration and mobility stay at one value; only pK varies, from 2 to 6 in 4 steps.
           a.c = {10, 10, 1};
           a.u = {30, 30, 1};
           a.pK = {2, 6, 4};
         }
         TZWData copy = d;
         TSpeciesTables tables;
         TCountingRunControl control;
         const TStabilityScanTotals totals = StabilityScan(tables, copy, grid, control, nullptr);
         EXPECT_GT(totals.evaluations, 0);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // New settings for each case, made before the calculation, because settings.results is where
    // CalculateDocument puts its arrays. Both fingerprints must be taken after that calculation
    // and before the tool runs.
    TTestSettings settings;
    TZWData document = c.document;
    ASSERT_EQ(CalculateDocument(document, true), 1);
    const std::string results = Fingerprint(settings.results);
    const std::string own = Fingerprint(document);
    c.tool(document);
    // The texts are compared inside EXPECT_TRUE because EXPECT_EQ would print both of them in full
    // on a failure.
    EXPECT_TRUE(Fingerprint(settings.results) == results) << "the main results changed";
    EXPECT_TRUE(Fingerprint(document) == own) << "the document's results changed";
  }
}

// While a tool lets the window run (its run control), the user's calculations land in the main
// results, and the tool's next evaluation writes its own arrays again.
TEST(OwnResults, TheWindowsCalculationsDuringARunGoToTheMainResults) {
  TTestSettings settings;
  const TZWData document = ComplexBge(3);
  const TZWData other = MakeDocument({Bge("Tris", 10, buffers::Tris())}, {}, true);
  TZWData calculated = other;
  // The main results now belong to the one-constituent document, whose arrays differ in size from
  // those of the scanned one.
  ASSERT_EQ(CalculateDocumentResults(calculated, true), 1);
  const std::string afterOther = Fingerprint(settings.results);

  TScanResults quiet, busy;
  const TScanRequest r = ScanRequest();
  TSpeciesTables tables;
  TCountingRunControl control;
  // The reference run, with no calculation between its points.
  ASSERT_EQ(Scan1D(quiet, r, document, tables, control), TScanStatus::completed);

  // Stands in for a user who recalculates another document after every scan point. It keeps a
  // reference, so that document must outlive the scan.
  class TCalculating : public TRunControl {
   public:
    explicit TCalculating(const TZWData& d) : d(d) {}
    // Returning false lets the scan go on. The check is an EXPECT because ASSERT returns without a
    // value and does not compile in a function that returns bool.
    bool AfterPoint(double) override {
      TZWData copy = d;
      EXPECT_EQ(CalculateDocumentResults(copy, true), 1);
      return false;
    }
    const TZWData& d;
  } calculating(other);
  ASSERT_EQ(Scan1D(busy, r, document, tables, calculating), TScanStatus::completed);
  // Equality to the bit: if the scan kept its intermediate arrays in the main results, the
  // calculations between the points would overwrite them and change the later points.
  EXPECT_EQ(busy.results1D, quiet.results1D);
  EXPECT_TRUE(Fingerprint(settings.results) == afterOther);
}
