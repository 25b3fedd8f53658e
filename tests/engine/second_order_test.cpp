/*
 * Checks the second-order results of a verbose calculation against derivatives taken numerically
 * from a separate flux model. Solve runs the calculation, which leaves its matrices, slopes and
 * report in the caller's settings, then solves the same tables again to give the model its
 * starting state. The tests shift the model's concentrations up and down and compare the
 * differences with the stored results. The settings object must therefore be created before Solve
 * is called and outlive the comparisons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/constituent_matrix.h"
#include "engine/linear_theory.h"
#include "engine_fixtures.h"
#include "flux_model.h"
#include "numerics/format.h"

namespace {

constexpr double kF = 96485;

double Rel(double value, double expected) { return std::fabs(value - expected) / std::fabs(expected); }

struct TSolved {
  TZWData doc;
  TEquilibriumTables tables;
  TEquilibriumState state;
};

// The document calculated verbosely, and its tables solved once more for the flux model.
TSolved Solve(TTestSettings& settings, const std::vector<TConstituentB>& bge,
              const std::vector<TConstituentA>& analytes, bool correction) {
  TSolved s{MakeDocument(bge, analytes, correction), {}, {}};
  EXPECT_TRUE(CalculateSystem(BuildConstituentMatrix(s.doc), s.doc, true));
  // Quietly: the report of the calculation stays as it is.
  const bool report = settings.results.reportEquilibrium, clear = settings.alwaysClear;
  // Tests below read the report down to its last line, so the second solve must neither add lines
  // to it nor clear it. Both switches are put back afterwards.
  settings.results.reportEquilibrium = false;
  settings.alwaysClear = false;
  s.tables = TablesOf(s.doc);
  EXPECT_EQ(EquilibriumIS(s.tables, correction, s.state, solveUnchanged), 0);
  settings.results.reportEquilibrium = report;
  settings.alwaysClear = clear;
  return s;
}

std::vector<TConstituentB> AcetateSodium() {
  return {Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())};
}

}  // namespace

TEST(SecondOrder, NonlinearMatricesAreSecondDerivativesOfTheFluxes) {
  for (bool correction : {false, true}) {
    SCOPED_TRACE(correction ? "corrected" : "uncorrected");
    TTestSettings settings;
    const TSolved s = Solve(settings, {Bge("Phosphoric", 10, buffers::Phosphate()), Bge("Tris", 20, buffers::Tris())},
                            {Analyte("Benzoate", buffers::Benzoate()), Analyte("Glycine", buffers::Glycine())},
                            correction);
    const TFluxModel model(s.tables, s.state);
    const int32_t N = model.Count();
    const std::vector<TMatrix>& Mc = settings.results.nonlinearMatrices;
    // Constituents count from 1, so entry 0 is there but not compared.
    ASSERT_EQ(static_cast<int32_t>(Mc.size()), N + 1);

    // Mc[k][r][c] = d²phi_r / (dc_k dc_c) by central differences; with steps of 3e-4 of the
    // concentrations the truncation error is about 5e-7 of the largest entry.
    const std::vector<double> c0 = model.Composition();
    const auto flux = [&](int32_t k, double dk, int32_t c, double dc) {
      // When k equals c both shifts land on the same element. With equal steps h, pp is then the
      // flux at +2h, pm and mp are both the unshifted flux, and mm is the flux at -2h. The
      // quotient becomes (f(+2h) - 2 f(0) + f(-2h)) / (4h²), still a valid second derivative, so
      // the diagonal needs no case of its own.
      std::vector<double> x = c0;
      x[k] += dk;
      x[c] += dc;
      return model.Flux(x);
    };
    double largest = 0, error = 0;
    for (int32_t k = 1; k <= N; ++k)
      for (int32_t c = 1; c <= N; ++c) {
        const double hk = model.Step(k, 3e-4), hc = model.Step(c, 3e-4);
        const std::vector<double> pp = flux(k, hk, c, hc), pm = flux(k, hk, c, -hc),
                                  mp = flux(k, -hk, c, hc), mm = flux(k, -hk, c, -hc);
        for (int32_t r = 1; r <= N; ++r) {
          const double numeric = (pp[r] - pm[r] - mp[r] + mm[r]) / (4 * hk * hc);
          largest = std::max(largest, std::fabs(numeric));
          error = std::max(error, std::fabs(Mc[k][r][c] - numeric));
        }
      }
    // The error is measured against the largest entry of all the matrices, because entries near
    // zero would fail a relative test on rounding alone. The limit is about 20 times the expected
    // truncation error of 5e-7.
    EXPECT_LT(error, 1e-5 * largest);
  }
}

TEST(SecondOrder, SlopesSumOverTheZonesToTheBGEDerivatives) {
  TTestSettings settings;
  const TSolved s = Solve(settings, AcetateSodium(), {Analyte("Benzoate", buffers::Benzoate())}, false);
  const TFluxModel model(s.tables, s.state);
  const TCalcResults& r = settings.results;
  const int32_t N = model.Count();
  // With a complete set of eigenvectors the projectors sum to I, so summing a slope over the
  // zones gives the derivative itself: dcH/dc_j, and F 1e-9 dkappa/dc_j with cH following.
  for (int32_t j = 1; j <= N; ++j) {
    const double h = model.Step(j, 1e-5);
    std::vector<double> up = model.Composition(), down = up;
    up[j] += h;
    down[j] -= h;
    // cH is solved anew for each shifted composition and passed on to Kappa, so the conductivity
    // difference includes the change that comes through cH.
    const double xu = model.CH(up), xd = model.CH(down);
    const double dcH = (xu - xd) / (2 * h);
    const double dKappa = kF * 1e-9 * (model.Kappa(up, xu) - model.Kappa(down, xd)) / (2 * h);
    double pH = 0, cond = 0;
    for (int32_t k = 1; k <= N; ++k) {
      pH += r.pHSlopes[k][j];
      cond += r.conductivitySlopes[k][j];
    }
    // The small absolute term keeps the strict comparison passable when the derivative itself is
    // zero.
    EXPECT_LT(std::fabs(pH - dcH), 1e-6 * std::fabs(dcH) + 1e-12) << j;
    EXPECT_LT(std::fabs(cond - dKappa), 1e-6 * std::fabs(dKappa) + 1e-15) << j;
    // The increments form a diagonal matrix: entry (j, j) holds the whole derivative for
    // constituent j, and the entries off the diagonal are exactly zero.
    EXPECT_LT(std::fabs(r.conductivityIncrements[j][j] - dKappa), 1e-6 * std::fabs(dKappa) + 1e-15) << j;
    for (int32_t i = 1; i <= N; ++i) {
      if (i != j) {
        EXPECT_EQ(r.conductivityIncrements[i][j], 0.0);
      }
    }
  }
  EXPECT_EQ(r.cH, s.state.cH);
  EXPECT_EQ(r.cOH, s.state.cOH);
}

TEST(SecondOrder, ReportHasOneLineOfEachKindPerConstituent) {
  TTestSettings settings;
  const TSolved s = Solve(settings, AcetateSodium(),
                          {Analyte("Benzoate", buffers::Benzoate()), Analyte("Imidazole", buffers::Imidazole())},
                          true);
  int counts[5] = {0, 0, 0, 0, 0};
  const char* kinds[5] = {"Mc[", "vc[", "Am[", "Cond.(inj)[", "uc(inj)["};
  for (const std::string& line : settings.report.lines)
    for (int k = 0; k < 5; ++k) counts[k] += line.rfind(kinds[k], 0) == 0;
  for (int k = 0; k < 5; ++k) EXPECT_EQ(counts[k], 4) << kinds[k];
  EXPECT_EQ(settings.report.lines.back().rfind("BC = ", 0), 0u);
}

TEST(SecondOrder, AnalyticalBufferCapacityOfOneWeakAcid) {
  TTestSettings settings;
  const TSolved s = Solve(settings, {Bge("Acetic", 10, buffers::Acetate())}, {}, false);
  // b1 cH = cH + cOH + c alpha(-1) alpha(0).
  const TCalcResults& r = settings.results;
  const TConstituentB& b = s.doc.bge[0];
  // Form 0 is the anion and form 1 the neutral acid, so these are their fractions of the total
  // concentration.
  const double a1 = b.cForm[0] / b.c, a0 = b.cForm[1] / b.c;
  // The factor ln 10 turns a derivative by the natural logarithm of cH into one per pH unit.
  const double expected = std::log(10.0) * (r.cH + r.cOH + b.c * a1 * a0);
  double reported = 0;
  const std::string& last = settings.report.lines.back();
  // Must hold before substr(5) below, which cuts off exactly the five characters of this prefix.
  ASSERT_EQ(last.rfind("BC = ", 0), 0u);
  ASSERT_TRUE(TextToFloat(last.substr(5), '.', reported));
  EXPECT_LT(Rel(reported, expected), 1e-12);
  // Close to the document's buffer capacity from the two shifted solves.
  EXPECT_LT(Rel(reported, s.doc.bufferCapacity), 1e-3);
}
