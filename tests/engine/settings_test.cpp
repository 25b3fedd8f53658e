/*
 * Pins the starting values of the calculation settings and results, and the small operations on
 * them. The engine reaches its settings through CalcSettings(), which returns whichever object is
 * installed at the moment; a TTestSettings installs itself for its lifetime. The result tests
 * cover the state before a calculation has run and the sizing of the eigenvalue arrays.
 */
#include <gtest/gtest.h>

#include "engine/calc_results.h"
#include "engine/settings.h"
#include "engine_fixtures.h"

TEST(CalcSettings, DefaultsAreTheWindowsDefaults) {
  const TDefaultCalcSettings s;
  EXPECT_FALSE(s.MicellarMode());
  EXPECT_TRUE(s.AlwaysClear());
  EXPECT_EQ(s.CMCChoice(), TCMCChoice::userValue);
  EXPECT_FALSE(s.MicellarChargeInOnsFuoss());
  EXPECT_EQ(s.Micellar().uM, 42.0);
  EXPECT_EQ(s.Micellar().cmc, 1.7);
  EXPECT_EQ(s.Micellar().omega, 64);
  EXPECT_EQ(s.Micellar().micelleCharge, 64.0);
  EXPECT_EQ(s.Micellar().onsFuossCharge, 64.0);
  EXPECT_TRUE(s.UseHvlR());
  EXPECT_EQ(s.Digits(), 5);
  EXPECT_EQ(s.ComplexationMode(), 0);
  EXPECT_FALSE(s.ComplexationISCorrection());
  EXPECT_FALSE(s.report.HasLines());
  EXPECT_EQ(s.lastOnsFuossIS, "Last OnsFuoss IS:");
}

TEST(CalcSettings, InstalledSettingsReplaceTheBuiltInOnes) {
  // Kept as a reference so that the addresses can be compared: the same object must be back after
  // the inner scope, not just an equal one.
  TCalcSettings& builtIn = CalcSettings();
  {
    TTestSettings mine;
    EXPECT_EQ(&CalcSettings(), &mine);
    // The changes go through the global accessor and are read back from the local object, which
    // shows that calls reach the installed settings.
    CalcSettings().SetCMC(3.5);
    CalcSettings().SetLastOnsFuossIS("Last OnsFuoss IS: 1");
    CalcSettings().RefreshMicellar();
    EXPECT_EQ(mine.micellar.cmc, 3.5);
    EXPECT_EQ(mine.lastOnsFuossIS, "Last OnsFuoss IS: 1");
    EXPECT_EQ(mine.micellarRefreshes, 1);
  }
  EXPECT_EQ(&CalcSettings(), &builtIn);
}

TEST(CalcSettings, ReportLinesAppendClearAndJoin) {
  TReportLines report;
  report.Append("a");
  report.Append("");
  report.Append("b");
  EXPECT_TRUE(report.HasLines());
  // Line breaks stand only between lines, so the empty second line survives as two breaks in a row
  // and none follows the last line.
  EXPECT_EQ(report.Text(), "a\n\nb");
  report.Clear();
  EXPECT_FALSE(report.HasLines());
}

TEST(CalcResults, BeforeTheFirstCalculation) {
  const TCalcResults r;
  for (const TMatrix* m : {&r.systemMatrix, &r.deltaMatrix, &r.eigenvectors, &r.eigenvectorsInv,
                           &r.mobilitySlopes, &r.conductivitySlopes, &r.pHSlopes,
                           &r.conductivityIncrements, &r.diffusionMatrix}) {
    EXPECT_EQ(m->nrows, 2);
    EXPECT_EQ(m->ncols, 2);
    EXPECT_EQ(m->policy, 1);
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_EQ((*m)[i][j], 0.0);
  }
  EXPECT_TRUE(r.deltaText.empty());
  EXPECT_TRUE(r.zoneProjectors.empty());
  EXPECT_TRUE(r.zoneMobilities.empty());
  EXPECT_TRUE(r.zoneIsSystem.empty());
  EXPECT_TRUE(r.systemEigenIm.empty());
  EXPECT_TRUE(r.systemEigenRe.empty());
  EXPECT_TRUE(r.nonlinearMatrices.empty());
  EXPECT_FALSE(r.reportEquilibrium);
}

TEST(CalcResults, ReallocateSystemEigen) {
  TCalcResults r;
  // Eigenvalues are indexed from 1, so a count of 3 gives four elements, with index 0 as padding.
  // A count of 0 is accepted and leaves only that element; a negative count throws.
  r.ReallocateSystemEigen(3);
  EXPECT_EQ(r.systemEigenRe.size(), 4u);
  EXPECT_EQ(r.systemEigenIm.size(), 4u);
  r.ReallocateSystemEigen(0);
  EXPECT_EQ(r.systemEigenRe.size(), 1u);
  EXPECT_THROW(r.ReallocateSystemEigen(-1), TZWError);
}
