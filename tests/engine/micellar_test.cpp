#include "engine/micellar.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "analysis/species_tables.h"
#include "engine/calculate_document.h"
#include "engine/constituent_matrix.h"
#include "engine_fixtures.h"
#include "flux_model.h"
#include "support/raises.h"
#include "support/recorders.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kF = 96485;

double Rel(double value, double truth) { return std::fabs(value - truth) / std::fabs(truth); }

// A strong anionic detergent in a Tris buffer, with an anion and a cation as analytes.
TZWData DetergentBuffer(double cd, bool correction) {
  return MakeDocument({Bge("SDS", cd, {{-1, -2.0, 25.0}}), Bge("Tris", 30, buffers::Tris()),
                       Bge("Cl", 5, buffers::Chloride())},
                      {Analyte("Benzoate", buffers::Benzoate()),
                       Analyte("Imidazole", buffers::Imidazole())},
                      correction);
}

// Micellar mode with the user's CMC and a micellar share m = 42 * 20 / 64 per molecule.
struct TMicellarSettings : TTestSettings {
  explicit TMicellarSettings(double cmc, TCMCChoice choice = TCMCChoice::userValue) {
    micellarMode = true;
    micellar.cmc = cmc;
    micellar.micelleCharge = 20;
    cmcChoice = choice;
  }
  double Share() const { return micellar.uM * micellar.micelleCharge / micellar.omega; }
};

// Every result of a document calculation, for exact comparison.
std::vector<double> AllResults(const TZWData& d) {
  std::vector<double> v = {d.pH, d.ionicStrength, d.conductivity, d.resistivity, d.bufferCapacity};
  v.insert(v.end(), d.eigenmobilities.begin(), d.eigenmobilities.end());
  v.insert(v.end(), d.eigenpeakTimes.begin(), d.eigenpeakTimes.end());
  for (const TConstituentB& b : d.bge.items) {
    v.push_back(b.uEff);
    v.insert(v.end(), b.cForm.begin(), b.cForm.end());
  }
  for (const TConstituentA& a : d.analytes.items) {
    v.insert(v.end(), {a.uEff, a.tMax, a.condSignal, a.emd});
    v.insert(v.end(), a.uv.begin(), a.uv.end());
  }
  for (const TXY& p : d.electropherogram.points) v.insert(v.end(), {p.x, p.y});
  return v;
}

// The ordinary calculation of the same document.
TZWData Ordinary(TZWData doc) {
  TTestSettings settings;
  EXPECT_EQ(CalculateDocument(doc, true), 1);
  return doc;
}

}  // namespace

TEST(Micellar, CMCFormulasAndTheirFixedPoints) {
  struct {
    TCMCChoice choice;
    double I, expected;
  } cases[] = {
      {TCMCChoice::sd12s, 8.2, 8.2},
      {TCMCChoice::sd10s, 33.0, 33.0},
      {TCMCChoice::userValue, 8.2, 1.7},
      {TCMCChoice::userValue, 500.0, 1.7},
  };
  for (const auto& c : cases)
    EXPECT_LT(Rel(CriticalMicelleConcentration(c.choice, c.I, 1.7), c.expected), 4 * kEps)
        << static_cast<int>(c.choice) << " at " << c.I;
  // Both fits fall as the ionic strength rises.
  for (TCMCChoice choice : {TCMCChoice::sd12s, TCMCChoice::sd10s})
    for (double I : {0.0, 1.0, 10.0, 100.0})
      EXPECT_GT(CriticalMicelleConcentration(choice, I, 0),
                CriticalMicelleConcentration(choice, 2 * I + 1, 0));
}

TEST(Micellar, StoresTheCMCOfTheChosenFormulaAndRefreshesTheWindow) {
  for (TCMCChoice choice : {TCMCChoice::userValue, TCMCChoice::sd12s, TCMCChoice::sd10s}) {
    SCOPED_TRACE(static_cast<int>(choice));
    TMicellarSettings settings(5.0, choice);
    TZWData doc = DetergentBuffer(20, true);
    ASSERT_TRUE(CalculateMicellar(BuildConstituentMatrix(doc), doc, false));
    EXPECT_EQ(settings.micellar.cmc, CriticalMicelleConcentration(choice, doc.ionicStrength, 5.0));
    EXPECT_EQ(settings.micellarRefreshes, 1);
  }
}

// At and above the CMC the detergent's conductivity term is ud CMC + m (cd - CMC) in place of
// ud times its charged form: a weak detergent shows the difference.
TEST(Micellar, DetergentConductivityTerm) {
  const double ud = 25.0, cd = 10.0;
  for (double cmc : {cd, 4.0}) {
    SCOPED_TRACE("CMC " + std::to_string(cmc));
    TZWData doc = MakeDocument({Bge("Weak", cd, {{-1, 5.0, ud}}),
                                Bge("Acetic", 20, buffers::Acetate()),
                                Bge("Na", 12, buffers::Sodium())},
                               {Analyte("Imidazole", buffers::Imidazole())}, false);
    const TZWData ordinary = Ordinary(doc);
    TMicellarSettings settings(cmc);
    ASSERT_EQ(CalculateDocument(doc, false), 1);

    const double m = settings.Share(), charged = doc.bge[0].CFormOf(-1);
    ASSERT_GT(cd - charged, 1.0);  // far from fully dissociated
    const double term = cmc == cd ? ud * cmc : (ud - m) * cmc + m * cd;
    const double expected = ordinary.conductivity + kF * (term - ud * charged) * 1e-9;
    EXPECT_LT(Rel(doc.conductivity, expected), 1e-12);
    // The detergent's forms and effective mobility are those of the equilibrium.
    EXPECT_EQ(doc.pH, ordinary.pH);
    EXPECT_EQ(doc.bge[0].uEff, ordinary.bge[0].uEff);
    EXPECT_EQ(doc.bge[0].cForm, ordinary.bge[0].cForm);
  }
}

// The system matrix is the Jacobian of the fluxes per unit current density when the detergent
// beyond the CMC migrates with the micellar share m: flux_1 = zd ((ud - m) CMC + m c_1 alpha_1).
TEST(Micellar, SystemMatrixIsTheJacobianOfTheMicellarFluxes) {
  const double cmc = 8.0, ud = 25.0;
  TMicellarSettings settings(cmc);
  TZWData doc = DetergentBuffer(20, false);
  doc.resistivity = -1;
  doc.bufferCapacity = -2;
  ASSERT_EQ(CalculateDocument(doc, true), 1);
  const TCalcResults& r = settings.results;
  const int32_t nBGE = doc.bge.Count(), N = nBGE + doc.analytes.Count();
  EXPECT_EQ(doc.resistivity, -1);
  EXPECT_EQ(doc.bufferCapacity, -2);

  settings.results.reportEquilibrium = false;
  TEquilibriumTables t = TablesOf(doc);
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  const TFluxModel model(t, s);
  const double m = settings.Share();
  const auto kappa = [&](const std::vector<double>& c, double x) {
    const double bound = c[1] * model.Fractions(1, x)[0];  // the detergent anion
    return model.Kappa(c, x) - ud * bound + (ud - m) * cmc + m * bound;
  };
  const std::vector<double>& c0 = model.Composition();
  const double kappa0 = kappa(c0, model.CH(c0));
  EXPECT_LT(Rel(doc.conductivity, kF * kappa0 * 1e-9), 1e-9);
  const auto flux = [&](const std::vector<double>& c) {
    const double x = model.CH(c), k = kappa(c, x);
    std::vector<double> phi(c.size(), 0.0);
    phi[1] = -kappa0 * ((ud - m) * cmc + m * c[1] * model.Fractions(1, x)[0]) / k;
    for (int32_t i = 2; i <= N; ++i) phi[i] = kappa0 * c[i] * model.EffectiveMobility(i, x) / k;
    return phi;
  };

  Eigen::MatrixXd numeric(N, N), engine(N, N);
  for (int32_t j = 1; j <= N; ++j) {
    const double h = model.Step(j, 1e-5);
    std::vector<double> up = c0, down = c0;
    up[j] += h;
    down[j] -= h;
    const std::vector<double> fu = flux(up), fd = flux(down);
    for (int32_t i = 1; i <= N; ++i) numeric(i - 1, j - 1) = (fu[i] - fd[i]) / (2 * h);
  }
  ASSERT_EQ(r.systemMatrix.nrows, N);
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j) engine(i - 1, j - 1) = r.systemMatrix[i][j];
  // Central differences of step 1e-5 leave errors near 1e-10 of the matrix's scale.
  const double tol = 1e-6 * numeric.cwiseAbs().maxCoeff();
  EXPECT_LT((engine - numeric).cwiseAbs().maxCoeff(), tol);

  // The eigenvalues of the Jacobian: the system eigenvalues and the analytes' mobilities.
  const Eigen::VectorXcd lambda = Eigen::EigenSolver<Eigen::MatrixXd>(numeric, false).eigenvalues();
  std::vector<std::complex<double>> written;
  for (int32_t k = 1; k <= nBGE; ++k) {
    written.emplace_back(r.systemEigenRe[k], r.systemEigenIm[k]);
    EXPECT_EQ(doc.eigenmobilities[k - 1], r.systemEigenRe[k]);
  }
  for (const TConstituentA& a : doc.analytes.items) written.emplace_back(a.uEff, 0.0);
  for (const std::complex<double>& w : written) {
    double nearest = INFINITY;
    for (int32_t k = 0; k < N; ++k) nearest = std::min(nearest, std::abs(lambda[k] - w));
    EXPECT_LT(nearest, tol) << w;
  }

  // Verbose: one analyte zone per analyte, and the projectors add up to the identity.
  ASSERT_EQ(r.zoneIsSystem.size(), static_cast<std::size_t>(N) + 1);
  EXPECT_EQ(std::count(r.zoneIsSystem.begin() + 1, r.zoneIsSystem.end(), false),
            doc.analytes.Count());
  double identityError = 0;
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j) {
      double sum = 0;
      for (int32_t k = 1; k <= N; ++k) sum += r.zoneProjectors[k][i][j];
      identityError = std::max(identityError, std::fabs(sum - (i == j ? 1.0 : 0.0)));
    }
  EXPECT_LT(identityError, 1e3 * N * kEps);
  for (const TConstituentA& a : doc.analytes.items) {
    EXPECT_NE(a.condSignal, 0);
    EXPECT_NE(a.emd, 0);
  }
}

// Below the CMC there are no micelles: the ordinary calculation's results, to the last bit.
TEST(Micellar, BelowTheCMCTheOrdinaryCalculationStands) {
  for (bool correction : {false, true}) {
    SCOPED_TRACE(correction);
    const TZWData ordinary = Ordinary(DetergentBuffer(20, correction));
    TMicellarSettings settings(20.5);
    TZWData doc = DetergentBuffer(20, correction);
    ASSERT_EQ(CalculateDocument(doc, true), 1);
    EXPECT_EQ(AllResults(doc), AllResults(ordinary));
    EXPECT_EQ(settings.micellar.cmc, 20.5);

    // At the CMC the micelles count.
    settings.micellar.cmc = 20;
    doc = DetergentBuffer(20, correction);
    ASSERT_EQ(CalculateDocument(doc, true), 1);
    EXPECT_NE(doc.conductivity, ordinary.conductivity);
    EXPECT_EQ(doc.bufferCapacity, 0);
  }
}

TEST(Micellar, RefusesADetergentWithANegativeAndAPositiveState) {
  TMicellarSettings settings(5.0, TCMCChoice::sd12s);
  TRecordingMessages messages;
  TZWData doc = MakeDocument({Bge("Zwitter", 20, {{-1, 9.0, 30.0}, {1, 3.0, 30.0}}),
                              Bge("Na", 10, buffers::Sodium())},
                             {}, true);
  doc.pH = 3;
  EXPECT_EQ(CalculateDocument(doc, true), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].kind, TBoxKind::Plain);
  EXPECT_EQ(messages.boxes[0].text,
            "Error: FIRST COMPONENT (DETERGENT) HAS A NEGATIVE AND A POSITIVE CHARGE STATE!\nIn "
            "the Mic. Mode the detergent has to be an anion or a cation.");
  EXPECT_EQ(doc.pH, 3);
  EXPECT_TRUE(doc.electropherogram.points.empty());
  EXPECT_EQ(settings.micellar.cmc, 5.0);
  EXPECT_EQ(settings.micellarRefreshes, 0);
}

TEST(Micellar, FailedEquilibriumIsABGECalculationError) {
  TMicellarSettings settings(5.0);
  TZWData doc =
      MakeDocument({Bge("Na", 30000, buffers::Sodium()),
                    Bge("A", 10000, {{-3, -3.0, 60.0}, {-2, -4.0, 50.0}, {-1, -5.0, 40.0}})},
                   {}, true);
  EXPECT_EQ(Raised([&] { CalculateDocument(doc, false); }), "BGE calculation error");
}

// In micellar mode an evaluation is the full (not verbose) calculation of the document.
TEST(Micellar, EvaluationIsTheFullCalculation) {
  TMicellarSettings settings(8.0);
  TZWData calculated = DetergentBuffer(20, true);
  calculated.eofMode = TZWData::eofMobilityGiven;
  calculated.eofValue = 60;
  TZWData evaluated = calculated;
  ASSERT_EQ(CalculateDocument(calculated, false), 1);

  TSpeciesTables tables;
  tables.BuildSpeciesTables(evaluated);
  ASSERT_EQ(tables.EvaluateComposition(evaluated, false), 1);
  EXPECT_EQ(AllResults(evaluated), AllResults(calculated));
  EXPECT_FALSE(evaluated.electropherogram.points.empty());
}
