#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/species_tables.h"
#include "engine/calculate_document.h"
#include "engine/engine_fixtures.h"
#include "support/allocation_counter.h"
#include "support/raises.h"

namespace {

// Results agree to 1e-12 relative; eigenvalues to 1e-12 of the largest magnitude, since system
// eigenvalues near 0 are normal.
constexpr double kAgreement = 1e-12;

double Rel(double value, double truth) { return std::fabs(value - truth) / std::fabs(truth); }

std::vector<TConstituentA> Analytes(std::size_t count) {
  const std::vector<TConstituentA> all = {
      Analyte("Benzoate", buffers::Benzoate()), Analyte("Imidazole", buffers::Imidazole()),
      Analyte("Potassium", buffers::Potassium()), Analyte("Lithium", {{1, 14.0, 40.1}}),
      Analyte("Propionate", {{-1, 4.874, 37.1}}), Analyte("Creatinine", {{1, 4.83, 37.2}}),
      Analyte("Butyrate", {{-1, 4.82, 33.8}}),    Analyte("Ammonium", {{1, 9.25, 76.2}}),
      Analyte("Lactate", {{-1, 3.86, 36.5}}),     Analyte("Glycine", buffers::Glycine()),
  };
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)};
}

struct TCase {
  const char* name;
  std::vector<TConstituentB> bge;
  std::size_t analytes;
};

std::vector<TCase> Cases() {
  using namespace buffers;
  return {
      {"AcetateSodium", {Bge("Acetic", 20, Acetate()), Bge("Na", 10, Sodium())}, 0},
      {"AcetateSodiumThreeAnalytes", {Bge("Acetic", 20, Acetate()), Bge("Na", 10, Sodium())}, 3},
      {"SixConstituentsTenAnalytes",
       {Bge("Acetic", 20, Acetate()), Bge("MES", 10, Mes()), Bge("Na", 10, Sodium()),
        Bge("Tris", 8, Tris()), Bge("His", 5, Histidine()), Bge("Cl", 2, Chloride())},
       10},
      {"PhosphateCitrateWithABlankConstituent",
       {Bge("Phosphoric", 10, Phosphate()), Bge("Citric", 0, Citrate()), Bge("K", 25, Potassium())},
       2},
      // Two ampholytes and a weak acid at high pH: a complex pair of system eigenvalues.
      {"AmpholytesWithAComplexPair",
       {Bge("Amph1", 42.16, {{-1, 10.92, 73.47}, {1, 4.16, 80.82}}),
        Bge("Amph2", 3.47, {{-1, 10.26, 32.27}, {1, 9.56, 35.50}}),
        Bge("Acid", 24.32, {{-1, 11.02, 45.91}})},
       1},
  };
}

// What an evaluation writes, taken from the document and the results.
struct TScanPoint {
  double pH = 0, IS = 0, conductivity = 0;
  std::vector<double> eigenmobilities, re, im;
};

TScanPoint PointOf(const TZWData& doc, const TCalcResults& r) {
  return {doc.pH, doc.ionicStrength, doc.conductivity, doc.eigenmobilities, r.systemEigenRe,
          r.systemEigenIm};
}

void ExpectSamePoint(const TScanPoint& value, const TScanPoint& truth) {
  EXPECT_LT(Rel(value.pH, truth.pH), kAgreement);
  EXPECT_LT(Rel(value.IS, truth.IS), kAgreement);
  EXPECT_LT(Rel(value.conductivity, truth.conductivity), kAgreement);
  ASSERT_EQ(value.eigenmobilities.size(), truth.eigenmobilities.size());
  ASSERT_EQ(value.re.size(), truth.eigenmobilities.size() + 1);
  ASSERT_EQ(value.im.size(), value.re.size());
  double largest = 0;
  for (std::size_t n = 1; n < truth.re.size(); ++n)
    largest = std::fmax(largest, std::hypot(truth.re[n], truth.im[n]));
  for (std::size_t n = 1; n < truth.re.size(); ++n) {
    EXPECT_LT(std::fabs(value.eigenmobilities[n - 1] - truth.eigenmobilities[n - 1]),
              kAgreement * largest);
    EXPECT_LT(std::fabs(value.re[n] - truth.re[n]), kAgreement * largest) << n;
    EXPECT_LT(std::fabs(value.im[n] - truth.im[n]), kAgreement * largest) << n;
  }
}

// The full calculation of `doc` (not verbose) with the installed settings, as the scan point
// it gives.
TScanPoint Calculated(TZWData doc) {
  EXPECT_EQ(CalculateDocument(doc, false), 1);
  return PointOf(doc, CalcSettings().Results());
}

class EvaluatorAgreement : public ::testing::TestWithParam<std::tuple<int, bool>> {};

}  // namespace

// A scan: the tables built once, then compositions evaluated one after another, each agreeing
// with the full calculation of the same composition.
TEST_P(EvaluatorAgreement, GivesTheResultsOfTheFullCalculation) {
  const TCase c = Cases()[static_cast<std::size_t>(std::get<0>(GetParam()))];
  const bool correction = std::get<1>(GetParam());
  const TZWData original = MakeDocument(c.bge, Analytes(c.analytes), correction);

  TTestSettings settings;
  TSpeciesTables tables;
  TZWData copy = original;
  tables.BuildSpeciesTables(copy);
  for (double factor : {1.0, 1.7, 0.4, 1.0}) {
    SCOPED_TRACE("concentration factor " + std::to_string(factor));
    TZWData point = original;
    point.bge[0].c *= factor;
    const TScanPoint truth = Calculated(point);
    copy.bge[0].c = point.bge[0].c;
    ASSERT_EQ(tables.EvaluateComposition(copy, false), 1);
    ExpectSamePoint(PointOf(copy, settings.results), truth);
  }
  // Nothing else of the full calculation is written.
  EXPECT_EQ(copy.bufferCapacity, 0);
  EXPECT_EQ(copy.resistivity, 0);
  EXPECT_TRUE(copy.electropherogram.points.empty());
  for (const TConstituentA& a : copy.analytes.items) EXPECT_EQ(a.uEff, 0);
  EXPECT_FALSE(settings.results.reportEquilibrium);
  EXPECT_FALSE(settings.report.HasLines());
}

INSTANTIATE_TEST_SUITE_P(
    RealBuffers, EvaluatorAgreement,
    ::testing::Combine(::testing::Range(0, static_cast<int>(Cases().size())), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
      return std::string(Cases()[static_cast<std::size_t>(std::get<0>(info.param))].name) +
             (std::get<1>(info.param) ? "Corrected" : "Uncorrected");
    });

TEST(Evaluator, BuildsTheTablesOfTheDocument) {
  TTestSettings settings;
  const TZWData doc =
      MakeDocument({Bge("His", 5, buffers::Histidine()), Bge("Tris", 0, buffers::Tris())},
                   {Analyte("Benzoate", buffers::Benzoate()),
                    Analyte("Imidazole", buffers::Imidazole())},
                   true);
  TSpeciesTables tables;
  EXPECT_EQ(tables.polyCount, -1);
  settings.results.ReallocateSystemEigen(7);
  tables.BuildSpeciesTables(doc);

  EXPECT_EQ(tables.count, 4);
  EXPECT_EQ(tables.polyCount, 4);
  EXPECT_EQ(settings.results.systemEigenRe.size(), 3u);
  EXPECT_EQ(settings.results.systemEigenIm.size(), 3u);
  // A blank BGE constituent has concentration 0 but is no analyte.
  EXPECT_EQ(tables.conc, std::vector<double>({0, 5, 0, 0, 0}));
  EXPECT_EQ(tables.zeroIndex, std::vector<int32_t>({0, 3, 4}));
  EXPECT_EQ(tables.chargeMin, std::vector<int32_t>({0, -1, 0, -1, 0}));
  EXPECT_EQ(tables.chargeMax, std::vector<int32_t>({0, 2, 1, 0, 1}));
  EXPECT_EQ(tables.pKmM[1][2], 1.82 - 3);
  EXPECT_EQ(tables.K[1][-1], std::pow(10.0, 3 - 9.33));
  EXPECT_EQ(tables.mobility[1][1], 28.8);
  // The neutral entry: from charge -1 when there are negative forms, else from +1.
  EXPECT_EQ(tables.mobility[1][0], 28.0);
  EXPECT_EQ(tables.mobility[2][0], 29.5);
  EXPECT_EQ(tables.mobility[3][0], 33.6);
  EXPECT_EQ(tables.mobility[4][0], 52.0);

  tables.Free();
  EXPECT_EQ(tables.polyCount, -1);
  EXPECT_EQ(tables.count, 0);
}

TEST(Evaluator, DocumentWithoutConstituentsIsPureWater) {
  TTestSettings settings;
  TZWData doc = MakeDocument({}, {}, false);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  ASSERT_EQ(tables.EvaluateComposition(doc, false), 1);
  EXPECT_LT(std::fabs(doc.pH - 7), 1e-12);
  EXPECT_LT(Rel(doc.ionicStrength, 1e-4), 1e-12);
  EXPECT_LT(Rel(doc.conductivity, 5.480348e-6), 1e-12);
  EXPECT_TRUE(doc.eigenmobilities.empty());
}

TEST(Evaluator, KeepTablesUsesTheTablesAsTheyStand) {
  TTestSettings settings;
  const TZWData original = MakeDocument(
      {Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())}, Analytes(2),
      false);
  TSpeciesTables tables;
  TZWData doc = original;
  tables.BuildSpeciesTables(doc);
  ASSERT_EQ(tables.EvaluateComposition(doc, false), 1);
  const TScanPoint first = PointOf(doc, settings.results);

  // The document's new concentration is not read...
  doc.bge[0].c = 35;
  ASSERT_EQ(tables.EvaluateComposition(doc, true), 1);
  EXPECT_EQ(doc.pH, first.pH);
  EXPECT_EQ(doc.eigenmobilities, first.eigenmobilities);

  // ...but entries written into the tables are, as the stability scan writes them.
  tables.conc[1] = 35;
  tables.K[1][-1] = std::pow(10.0, -(4.9 - 3));
  tables.pKmM[1][-1] = 4.9 - 3;
  tables.mobility[1][-1] = 40.0;
  ASSERT_EQ(tables.EvaluateComposition(doc, true), 1);
  TZWData changed = original;
  changed.bge[0].c = 35;
  changed.bge[0].PKaOf(-1) = 4.9;
  changed.bge[0].UOf(-1) = 40.0;
  ExpectSamePoint(PointOf(doc, settings.results), Calculated(changed));
}

TEST(Evaluator, CorrectionLeavesCorrectedEntriesThatARefreshReplaces) {
  TTestSettings settings;
  TZWData doc = MakeDocument(
      {Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())}, {}, true);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  ASSERT_EQ(tables.EvaluateComposition(doc, false), 1);
  const TScanPoint first = PointOf(doc, settings.results);
  EXPECT_LT(tables.mobility[1][-1], 42.4);                // Onsager-Fuoss lowers every mobility
  EXPECT_NE(tables.K[1][-1], std::pow(10.0, 3 - 4.756));  // the concentration constant

  // Kept, the corrected entries are corrected again; refreshed, the first point returns.
  ASSERT_EQ(tables.EvaluateComposition(doc, true), 1);
  EXPECT_NE(doc.pH, first.pH);
  ASSERT_EQ(tables.EvaluateComposition(doc, false), 1);
  EXPECT_EQ(doc.pH, first.pH);
  EXPECT_EQ(doc.eigenmobilities, first.eigenmobilities);
}

TEST(Evaluator, RefusesADocumentOfOtherConstituents) {
  TTestSettings settings;
  const TZWData built = MakeDocument(
      {Bge("Acetic", 20, buffers::Acetate()), Bge("His", 10, buffers::Histidine())}, Analytes(1),
      false);
  const std::string refusal =
      "Internal error: EvaluateComposition: the document's constituents (number, order or charge "
      "states) differ from those the species tables were built for";

  TSpeciesTables unbuilt;
  TZWData doc = built;
  EXPECT_EQ(Raised([&] { unbuilt.EvaluateComposition(doc, false); }),
            "Internal error: EvaluateComposition: the species tables have not been built");

  TSpeciesTables tables;
  tables.BuildSpeciesTables(built);
  struct {
    const char* name;
    TZWData doc;
  } cases[] = {
      {"another analyte", MakeDocument({built.bge[0], built.bge[1]}, Analytes(2), false)},
      {"an analyte fewer", MakeDocument({built.bge[0], built.bge[1]}, {}, false)},
      {"BGE swapped", MakeDocument({built.bge[1], built.bge[0]}, Analytes(1), false)},
      {"analyte made BGE",
       MakeDocument({built.bge[0], built.bge[1], Bge("Benzoate", 1, buffers::Benzoate())}, {},
                    false)},
      {"charge state added", built},
      {"renamed", built},
  };
  cases[4].doc.bge[1].SetNNeg(2);
  cases[5].doc.analytes[0].SetName("Salicylate");
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.doc.pH = 3;
    EXPECT_EQ(Raised([&] { tables.EvaluateComposition(c.doc, false); }), refusal);
    EXPECT_EQ(c.doc.pH, 3);
  }
  // The document the tables were built from still evaluates.
  doc = built;
  EXPECT_EQ(tables.EvaluateComposition(doc, false), 1);
}

TEST(Evaluator, FailedEquilibriumWritesNothing) {
  TTestSettings settings;
  // Valid inputs whose activity loop does not converge.
  TZWData doc =
      MakeDocument({Bge("A", 10000, {{-3, -3.0, 60.0}, {-2, -4.0, 50.0}, {-1, -5.0, 40.0}}),
                    Bge("Na", 30000, buffers::Sodium())},
                   {}, true);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  doc.pH = 3;
  doc.ionicStrength = 4;
  doc.conductivity = 5;
  doc.eigenmobilities = {6, 7};
  settings.results.systemEigenRe = {0, 8, 9};
  settings.results.systemEigenIm = {0, 10, 11};
  EXPECT_EQ(tables.EvaluateComposition(doc, false), 0);
  EXPECT_EQ(doc.pH, 3);
  EXPECT_EQ(doc.ionicStrength, 4);
  EXPECT_EQ(doc.conductivity, 5);
  EXPECT_EQ(doc.eigenmobilities, std::vector<double>({6, 7}));
  EXPECT_EQ(settings.results.systemEigenRe, std::vector<double>({0, 8, 9}));
  EXPECT_EQ(settings.results.systemEigenIm, std::vector<double>({0, 10, 11}));
}

TEST(Evaluator, EvaluationAllocatesNothing) {
  const TCase cases[] = {Cases()[2], Cases()[4]};  // many constituents; a complex pair
  for (const TCase& c : cases)
    for (bool correction : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (correction ? " corrected" : " uncorrected"));
      TTestSettings settings;
      TZWData doc = MakeDocument(c.bge, Analytes(c.analytes), correction);
      TSpeciesTables tables;
      tables.BuildSpeciesTables(doc);
      int results[3];
      std::size_t requests = 0;
      {
        TAllocationCount count;
        results[0] = tables.EvaluateComposition(doc, false);
        doc.bge[0].c *= 1.5;
        results[1] = tables.EvaluateComposition(doc, false);
        results[2] = tables.EvaluateComposition(doc, true);
        requests = count.Requests();
      }
      EXPECT_EQ(requests, 0u);
      for (int r : results) EXPECT_EQ(r, 1);
    }
}
