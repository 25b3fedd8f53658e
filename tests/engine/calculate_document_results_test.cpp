// The calculation without the electropherogram gives every result of the full calculation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/calculate_document.h"
#include "engine_fixtures.h"

namespace {

// Sizes are asserted first because the loops index both matrices with the bounds of `a`; a
// mismatch returns before `b` could be read outside its range. Indices run from 1 to nrows and
// ncols inclusive. EXPECT_EQ on doubles has no tolerance, so a difference in the last bit fails,
// and a NaN fails even against a NaN.
void ExpectSameMatrix(const TMatrix& a, const TMatrix& b, const std::string& what) {
  ASSERT_EQ(a.nrows, b.nrows) << what;
  ASSERT_EQ(a.ncols, b.ncols) << what;
  for (int i = 1; i <= a.nrows; ++i)
    for (int j = 1; j <= a.ncols; ++j) EXPECT_EQ(a[i][j], b[i][j]) << what << " " << i << "," << j;
}

// A failed ASSERT leaves only the function it stands in: a size mismatch inside one matrix
// comparison still lets the remaining ones run, while a mismatch in the number of projectors or
// nonlinear matrices ends this function.
void ExpectSameResults(const TCalcResults& a, const TCalcResults& b) {
  ASSERT_EQ(a.zoneProjectors.size(), b.zoneProjectors.size());
  // Element 0 is not compared, and an empty vector skips the loop because 1 < 0 is false.
  for (std::size_t k = 1; k < a.zoneProjectors.size(); ++k)
    ExpectSameMatrix(a.zoneProjectors[k], b.zoneProjectors[k], "projector " + std::to_string(k));
  ASSERT_EQ(a.nonlinearMatrices.size(), b.nonlinearMatrices.size());
  for (std::size_t k = 1; k < a.nonlinearMatrices.size(); ++k)
    ExpectSameMatrix(a.nonlinearMatrices[k], b.nonlinearMatrices[k], "Mc " + std::to_string(k));
  ExpectSameMatrix(a.systemMatrix, b.systemMatrix, "M");
  ExpectSameMatrix(a.deltaMatrix, b.deltaMatrix, "delta");
  ExpectSameMatrix(a.eigenvectors, b.eigenvectors, "E");
  ExpectSameMatrix(a.eigenvectorsInv, b.eigenvectorsInv, "Einv");
  ExpectSameMatrix(a.mobilitySlopes, b.mobilitySlopes, "mobility slopes");
  ExpectSameMatrix(a.conductivitySlopes, b.conductivitySlopes, "conductivity slopes");
  ExpectSameMatrix(a.pHSlopes, b.pHSlopes, "pH slopes");
  ExpectSameMatrix(a.conductivityIncrements, b.conductivityIncrements, "increments");
  ExpectSameMatrix(a.diffusionMatrix, b.diffusionMatrix, "D");
  EXPECT_EQ(a.deltaText, b.deltaText);
  EXPECT_EQ(a.zoneMobilities, b.zoneMobilities);
  EXPECT_EQ(a.zoneIsSystem, b.zoneIsSystem);
  EXPECT_EQ(a.systemEigenRe, b.systemEigenRe);
  EXPECT_EQ(a.systemEigenIm, b.systemEigenIm);
  EXPECT_EQ(a.reportEquilibrium, b.reportEquilibrium);
  EXPECT_EQ(a.cH, b.cH);
  EXPECT_EQ(a.cOH, b.cOH);
}

// Every result but the trace and what the synthesis reads off it (the apex and eigenpeak
// times), which the shorter calculation leaves as they were.
void ExpectSameDocumentResults(const TZWData& a, const TZWData& b) {
  EXPECT_EQ(a.pH, b.pH);
  EXPECT_EQ(a.ionicStrength, b.ionicStrength);
  EXPECT_EQ(a.conductivity, b.conductivity);
  EXPECT_EQ(a.resistivity, b.resistivity);
  EXPECT_EQ(a.bufferCapacity, b.bufferCapacity);
  EXPECT_EQ(a.eofMobility, b.eofMobility);
  EXPECT_EQ(a.eofMarkerTime, b.eofMarkerTime);
  EXPECT_EQ(a.eigenmobilities, b.eigenmobilities);
  // The counts must agree before the loop, which indexes both documents by the count of `a`.
  ASSERT_EQ(a.bge.Count(), b.bge.Count());
  for (int i = 0; i < a.bge.Count(); ++i) {
    EXPECT_EQ(a.bge[i].uEff, b.bge[i].uEff) << i;
    // Vector equality covers the length as well as the values, so a missing form also fails.
    EXPECT_EQ(a.bge[i].cForm, b.bge[i].cForm) << i;
  }
  ASSERT_EQ(a.analytes.Count(), b.analytes.Count());
  for (int i = 0; i < a.analytes.Count(); ++i) {
    EXPECT_EQ(a.analytes[i].uEff, b.analytes[i].uEff) << i;
    EXPECT_EQ(a.analytes[i].condSignal, b.analytes[i].condSignal) << i;
    EXPECT_EQ(a.analytes[i].emd, b.analytes[i].emd) << i;
    EXPECT_EQ(a.analytes[i].uv, b.analytes[i].uv) << i;
  }
}

}  // namespace

TEST(CalculateDocumentResults, EqualsCalculateDocumentApartFromTheTrace) {
  TZWData document = MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium()),
       Bge("Tris", 4, buffers::Tris())},
      {Analyte("Benzoate", buffers::Benzoate()), Analyte("Imidazole", buffers::Imidazole())}, true);
  // A given mobility makes the marker time a derived result: at 20000 V over 0.7 m of a 0.8 m
  // capillary, 60 gives 0.7 * 0.8 / (60e-9 * 20000) = 467 s, about 7.8 min.
  document.eofMode = TZWData::eofMobilityGiven;
  document.eofValue = 60;
  for (bool verbose : {true, false}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    // Both runs start from the same uncalculated document, so neither can pass on values left by
    // the other.
    TZWData full = document, results = document;
    TTestSettings fullSettings;
    ASSERT_EQ(CalculateDocument(full, verbose), 1);
    // CalculateDocument takes no settings argument, so its results arrive through shared state;
    // these copies keep them before the second run can overwrite them.
    const TCalcResults fullResults = fullSettings.results;
    const std::string fullReport = fullSettings.report.Text();
    {
      TTestSettings settings;
      ASSERT_EQ(CalculateDocumentResults(results, verbose), 1);
      ExpectSameResults(settings.results, fullResults);
      EXPECT_EQ(settings.report.Text(), fullReport);
    }
    ExpectSameDocumentResults(results, full);
    // Since `document` was never calculated, a count of 0 shows that the shorter calculation added
    // no points.
    EXPECT_GT(full.electropherogram.Count(), 0);
    EXPECT_EQ(results.electropherogram.Count(), 0);
  }
}
