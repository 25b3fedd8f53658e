/*
 * Checks CalculateSystem against closed formulas, a numerical Jacobian of the fluxes and paired
 * runs that must agree exactly. Calculated builds a document, runs the calculation and returns it
 * with pH, conductivity and mobilities filled in, while matrices, zones and eigenvalues are read
 * from settings.results. Each test therefore creates its TTestSettings before calculating, and a
 * later run replaces the results of the one before. The engine's vectors and matrices count from 1
 * and the document's lists from 0, which explains the index shifts throughout.
 */
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/constituent_matrix.h"
#include "engine/linear_theory.h"
#include "engine_fixtures.h"
#include "flux_model.h"
#include "numerics/errors.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// The second constant is R T / F at 298.15 K, about 0.02569 V, which turns a mobility into a
// diffusion coefficient.
constexpr double kF = 96485, kRT_F = 8.314 * 298.15 / 96485;

// The expected value must not be 0. A NaN result fails the EXPECT_LT checks, since comparisons
// with NaN are false.
double Rel(double value, double expected) { return std::fabs(value - expected) / std::fabs(expected); }

// The document is both input and output: the constituent matrix is built from it first, then the
// calculation writes into it. A failed run is recorded without ending the test, because a fatal
// assertion cannot be used in a function that returns a value. Tests that expect a failure or look
// at the state before the run call CalculateSystem themselves.
TZWData Calculated(const std::vector<TConstituentB>& bge, const std::vector<TConstituentA>& analytes,
                   bool correction, bool verbose = true) {
  TZWData doc = MakeDocument(bge, analytes, correction);
  EXPECT_TRUE(CalculateSystem(BuildConstituentMatrix(doc), doc, verbose));
  return doc;
}

// The constants lie so far outside the pH range that the ions are charged at any real pH. At pH 7
// the neutral share is about 10^-23 for the cation with pK 30 and 10^-27 for the anion with pK
// -20.
std::vector<TForm> StrongCation(double u) { return {{1, 30.0, u}}; }
std::vector<TForm> StrongAnion(double u) { return {{-1, -20.0, u}}; }

// cH of pure water with the charge balance shifted by -0.001 mM.
double WaterAcidCH() { return (0.001 + std::sqrt(1e-6 + 4e-8)) / 2; }

using TEigenvalues = std::vector<std::complex<double>>;

// Brings two lists of eigenvalues into one order so that they can be compared index by index. The
// imaginary part decides between equal real parts, which puts the positive member of a conjugate
// pair first.
void SortDescending(TEigenvalues& v) {
  std::sort(v.begin(), v.end(), [](const std::complex<double>& a, const std::complex<double>& b) {
    return a.real() != b.real() ? a.real() > b.real() : a.imag() > b.imag();
  });
}

}  // namespace

TEST(LinearTheoryLimits, PureWaterWithAnalytesOnly) {
  TTestSettings settings;
  settings.results.ReallocateSystemEigen(0);
  const TZWData doc = Calculated({}, {Analyte("Benzoate", buffers::Benzoate()),
                                      Analyte("Imidazole", buffers::Imidazole())},
                                 false);
  EXPECT_LT(std::fabs(doc.pH - 7), 1e-12);
  // H+ and OH- are both at 1e-4 mM, and half the sum of their concentrations is again 1e-4 mM.
  EXPECT_LT(Rel(doc.ionicStrength, 1e-4), 1e-12);
  // 362.5 and 205.5 are the mobilities of H+ and OH- in units of 1e-9 m2/(V s). As mM equals
  // mol/m3, the factor 1e-9 is the one conversion needed.
  EXPECT_LT(Rel(doc.conductivity, kF * (362.5 + 205.5) * 1e-4 * 1e-9), 1e-12);
  EXPECT_LT(Rel(doc.resistivity, 1 / doc.conductivity), 4 * kEps);
  // The capacity is the charge shift divided by the pH change it causes. With cH - cOH = 0.001 and
  // cH cOH = 1e-8 the shifted cH is about 0.00101 mM, which is pH 5.996, so the result is 0.001 /
  // 1.004, about 0.000996. The 3 in the pH converts mM to mol/l.
  EXPECT_LT(Rel(doc.bufferCapacity, 0.001 / (7 - (3 - std::log10(WaterAcidCH())))), 1e-10);
  // At pH 7: ueff = -u K/(K + cH) for the acid, u cH/(K + cH) for the base.
  const double Ka = std::pow(10.0, 3 - 4.204), Kb = std::pow(10.0, 3 - 7.15), cH = 1e-4;
  // The constants are in mM like cH. For the acid K is 0.0625, so 99.84 % is charged and the
  // mobility is about -33.55; for the base 58.6 % is charged, which gives about 30.45.
  EXPECT_LT(Rel(doc.analytes[0].uEff, -33.6 * Ka / (Ka + cH)), 1e-11);
  EXPECT_LT(Rel(doc.analytes[1].uEff, 52.0 * cH / (Kb + cH)), 1e-11);
  // Every eigenvalue is an analyte's: none is written as a system eigenvalue.
  EXPECT_TRUE(doc.eigenmobilities.empty());
  // Entry 0 is the unused slot of a vector counted from 1. The two real zones both belong to
  // analytes, hence false.
  EXPECT_EQ(settings.results.zoneIsSystem, std::vector<bool>({true, false, false}));
}

TEST(LinearTheoryLimits, StrongElectrolyte) {
  TTestSettings settings;
  const TZWData doc = Calculated(
      {Bge("Na", 10, StrongCation(51.9)), Bge("Cl", 10, StrongAnion(79.1))}, {}, false);
  EXPECT_LT(std::fabs(doc.pH - 7), 1e-10);
  // Half of 10 + 10 from the salt, plus 1e-4 from the ions of water.
  EXPECT_LT(Rel(doc.ionicStrength, 10.0001), 1e-12);
  const double kohlrausch = kF * (51.9 * 10 + 79.1 * 10 + (362.5 + 205.5) * 1e-4) * 1e-9;
  EXPECT_LT(Rel(doc.conductivity, kohlrausch), 1e-12);
  // Fully charged ions take up no H+, so the capacity is that of pure water. The tolerance is
  // wider than in the pure water test because the balance now cancels terms of 10 mM.
  EXPECT_LT(Rel(doc.bufferCapacity, 0.001 / (7 - (3 - std::log10(WaterAcidCH())))), 1e-9);
  EXPECT_LT(Rel(doc.bge[0].uEff, 51.9), 4 * kEps);
  EXPECT_LT(Rel(doc.bge[1].uEff, -79.1), 4 * kEps);
  // The forms are stored from the most negative charge upward. The cation has its neutral form at
  // 0 and the charged one at 1, while the anion has its charge -1 at 0.
  EXPECT_LT(Rel(doc.bge[0].cForm[1], 10), 4 * kEps);
  EXPECT_LT(std::fabs(doc.bge[0].cForm[0]), 1e-12);
  EXPECT_LT(Rel(doc.bge[1].cForm[0], 10), 4 * kEps);
}

TEST(LinearTheoryLimits, EqualPHOfTheTwoSolvesGivesBufferCapacity1e100) {
  TTestSettings settings;
  // So much buffer that the 0.001 mM shift is lost in the rounding of the charge balance.
  const TZWData doc =
      Calculated({Bge("Acetic", 1e15, buffers::Acetate()), Bge("Na", 5e14, buffers::Sodium())},
                 {}, false, false);
  // Near 5e14 neighbouring doubles are 0.0625 apart, so adding 0.001 changes nothing and both
  // solves give the same pH. The fixed value takes the place of a division by zero.
  EXPECT_EQ(doc.bufferCapacity, 1e100);
}

// ---------------------------------------------------------------------------------------------
// Properties on real buffers.

namespace {

// Two ampholytes and a weak acid at high pH: the system matrix has a complex pair.
std::vector<TConstituentB> AmpholyteBGE() {
  // The forms are given as charge, pK and mobility, ordered from the most negative charge.
  return {Bge("Amph1", 42.16, {{-1, 10.92, 73.47}, {1, 4.16, 80.82}}),
          Bge("Amph2", 3.47, {{-1, 10.26, 32.27}, {1, 9.56, 35.50}}),
          Bge("Acid", 24.32, {{-1, 11.02, 45.91}})};
}

// The name becomes part of a test name, so it must be unique and consist of letters and digits.
struct TBufferCase {
  const char* name;
  std::vector<TConstituentB> bge;
  std::vector<TConstituentA> analytes;
};

// The list is built anew at registration, for each test name and in each test, so it must come out
// the same each time: an index is all that passes between them. The cases range from univalent
// buffers to multivalent ones, a constituent at 0 mM and a system with complex eigenvalues.
std::vector<TBufferCase> BufferCases() {
  using namespace buffers;
  return {
      {"AcetateSodium", {Bge("Acetic", 20, Acetate()), Bge("Na", 10, Sodium())},
       {Analyte("Benzoate", Benzoate()), Analyte("Imidazole", Imidazole())}},
      {"TrisChloride", {Bge("Tris", 20, Tris()), Bge("Cl", 10, Chloride())}, {Analyte("Glycine", Glycine())}},
      {"MesHistidine", {Bge("MES", 20, Mes()), Bge("His", 10, Histidine())}, {}},
      {"BorateSodium", {Bge("Boric", 25, Borate()), Bge("Na", 10, Sodium())}, {Analyte("Benzoate", Benzoate())}},
      {"PhosphateSodium", {Bge("Phosphoric", 10, Phosphate()), Bge("Na", 15, Sodium())},
       {Analyte("Benzoate", Benzoate()), Analyte("Imidazole", Imidazole())}},
      {"CitrateTris", {Bge("Citric", 10, Citrate()), Bge("Tris", 25, Tris())}, {Analyte("Glycine", Glycine())}},
      {"AcetateSodiumBlankTris",
       {Bge("Acetic", 20, Acetate()), Bge("Na", 10, Sodium()), Bge("Tris", 0, Tris())},
       {Analyte("Imidazole", Imidazole())}},
      {"HistidinePhosphateCitratePotassium",
       {Bge("His", 20, Histidine()), Bge("Phosphoric", 5, Phosphate()), Bge("Citric", 5, Citrate()),
        Bge("K", 10, Potassium())},
       {Analyte("Benzoate", Benzoate())}},
      {"AmpholytesWithAComplexPair", AmpholyteBGE(), {Analyte("Benzoate", Benzoate())}},
  };
}

// The parameters are the index into BufferCases and whether the ionic strength correction is on.
class LinearTheoryBuffers : public ::testing::TestWithParam<std::tuple<int, bool>> {};

}  // namespace

TEST_P(LinearTheoryBuffers, ElectroneutralKohlrauschAndNumericalJacobian) {
  const TBufferCase bc = BufferCases()[static_cast<std::size_t>(std::get<0>(GetParam()))];
  const bool correction = std::get<1>(GetParam());
  TTestSettings settings;
  const TZWData doc = Calculated(bc.bge, bc.analytes, correction);
  const TCalcResults& r = settings.results;
  const int32_t nBGE = doc.bge.Count(), N = nBGE + doc.analytes.Count();

  // Electroneutral to 1e-10 relative; the forms add up to the concentration.
  double charge = r.cH - r.cOH, scale = r.cH + r.cOH;
  // The sum of absolute charges serves as the scale, since the net charge itself should be near 0
  // and gives no measure for a relative error.
  for (const TConstituentB& b : doc.bge.items)
    for (int32_t z = -b.nNeg; z <= b.nPos; ++z) {
      charge += z * b.CFormOf(z);
      scale += std::abs(z) * b.CFormOf(z);
    }
  EXPECT_LT(std::fabs(charge) / scale, 1e-10);
  EXPECT_EQ(doc.bge.Validate(true, false), "");

  // The solve of the tables alone: the corrected constants and mobilities the calculation used.
  settings.results.reportEquilibrium = false;
  TEquilibriumTables t = TablesOf(doc);
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, correction, s, solveUnchanged), 0);
  // Exact agreement shows that this separate solve reaches the state of the full calculation. The
  // sums and the flux model below may then use its tables in place of the engine's own.
  EXPECT_EQ(s.cH, r.cH);

  // Conductivity equals its Kohlrausch sum.
  double kohlrausch = s.uH * s.cH + s.uOH * s.cOH;
  // Charges enter by magnitude, because cations and anions both carry current in the same sense.
  for (int32_t i = 1; i <= nBGE; ++i)
    for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z)
      if (z != 0) kohlrausch += std::abs(z) * t.mobility[i][z] * doc.bge[i - 1].CFormOf(z);
  EXPECT_LT(Rel(doc.conductivity, kF * kohlrausch * 1e-9), 1e-12);

  // M against the Jacobian of the fluxes, and its eigenvalues against the engine's system
  // eigenvalues and analyte mobilities, to 1e-5 of the spectral radius.
  const TFluxModel model(t, s);
  // An independent route to the system matrix: the fluxes are differentiated directly, without the
  // engine's own formulas for M.
  const std::vector<std::vector<double>> J = model.Jacobian();
  Eigen::MatrixXd numeric(N, N);
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j) numeric(i - 1, j - 1) = J[i][j];
  // The second argument turns off the eigenvectors, which are not needed here.
  Eigen::EigenSolver<Eigen::MatrixXd> solver(numeric, false);
  TEigenvalues expected(solver.eigenvalues().data(), solver.eigenvalues().data() + N);
  double radius = 0;
  for (const auto& v : expected) radius = std::max(radius, std::abs(v));
  // The tolerance scales with the largest eigenvalue and not with each one, since a relative error
  // means nothing for an eigenvalue close to 0.
  const double tol = 1e-5 * radius;

  ASSERT_EQ(r.systemMatrix.nrows, N);
  double matrixError = 0;
  for (int32_t i = 1; i <= N; ++i)
    for (int32_t j = 1; j <= N; ++j)
      matrixError = std::max(matrixError, std::fabs(r.systemMatrix[i][j] - J[i][j]));
  EXPECT_LT(matrixError, tol);

  TEigenvalues engine;
  // The first nBGE entries are the system eigenvalues. Together with one effective mobility per
  // analyte they make up the N values of the full matrix. The document's list keeps the real parts
  // alone, so the imaginary parts come from the results.
  for (int32_t m = 1; m <= nBGE; ++m) {
    engine.emplace_back(r.systemEigenRe[m], r.systemEigenIm[m]);
    EXPECT_EQ(doc.eigenmobilities[m - 1], r.systemEigenRe[m]);
  }
  for (const TConstituentA& a : doc.analytes.items) engine.emplace_back(a.uEff, 0.0);
  SortDescending(expected);
  SortDescending(engine);
  for (int32_t k = 0; k < N; ++k)
    EXPECT_LT(std::abs(engine[k] - expected[k]), tol) << "eigenvalue " << k << ": " << engine[k]
                                                      << " vs " << expected[k];
}

// The nine buffer cases, each with and without the correction, give 18 tests with names such as
// TrisChlorideCorrected.
INSTANTIATE_TEST_SUITE_P(
    RealBuffers, LinearTheoryBuffers,
    ::testing::Combine(::testing::Range(0, static_cast<int>(BufferCases().size())), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<int, bool>>& info) {
      return std::string(BufferCases()[static_cast<std::size_t>(std::get<0>(info.param))].name) +
             (std::get<1>(info.param) ? "Corrected" : "Uncorrected");
    });

TEST(LinearTheoryLimits, ComplexPairIsWrittenWithItsImaginaryParts) {
  for (bool correction : {false, true}) {
    TTestSettings settings;
    const TZWData doc = Calculated(AmpholyteBGE(), {Analyte("Benzoate", buffers::Benzoate())}, correction);
    const TCalcResults& r = settings.results;
    // Three eigenvalues for the three BGE constituents, plus the unused entry 0. The analyte's
    // eigenvalue is not among them.
    ASSERT_EQ(r.systemEigenIm.size(), 4u);
    // A conjugate pair: equal real parts, the positive imaginary part first.
    EXPECT_EQ(r.systemEigenIm[1], 0.0);
    EXPECT_GT(r.systemEigenIm[2], 0.0);
    EXPECT_EQ(r.systemEigenIm[3], -r.systemEigenIm[2]);
    EXPECT_EQ(r.systemEigenRe[2], r.systemEigenRe[3]);
    // A pair still takes two places in the document's list, both holding the shared real part.
    EXPECT_EQ(doc.eigenmobilities[1], doc.eigenmobilities[2]);
  }
}

// ---------------------------------------------------------------------------------------------
// Analytes.

TEST(LinearTheoryAnalytes, OwnEigenvalueIsTheEffectiveMobilityBitForBit) {
  // The seed differs from run to run, so it is put into the failure trace and the test record. A
  // failing draw can be repeated by setting the seed to that value.
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  RecordProperty("seed", std::to_string(seed));
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> pK(1, 13), mobility(5, 120);
  for (int trial = 0; trial < 40; ++trial) {
    TTestSettings settings;
    std::vector<TConstituentA> analytes;
    for (int i = 0; i < 12; ++i) {
      double p1 = pK(gen), p2 = pK(gen);
      // The form with the more negative charge must get the higher pK. An ampholyte is then mostly
      // neutral between its two constants, and an acid loses its second proton after its first.
      if (p1 < p2) std::swap(p1, p2);
      const double u = mobility(gen);
      const std::string name = "A" + std::to_string(i);
      switch (gen() % 4) {
        case 0: analytes.push_back(Analyte(name, {{1, p1, u}})); break;
        case 1: analytes.push_back(Analyte(name, {{-1, p1, u}})); break;
        case 2: analytes.push_back(Analyte(name, {{-1, p1, u}, {1, p2, 1.1 * u}})); break;
        default: analytes.push_back(Analyte(name, {{-2, p1, 1.7 * u}, {-1, p2, u}})); break;
      }
    }
    using namespace buffers;
    const std::vector<TConstituentB> bge =
        trial % 2 ? std::vector<TConstituentB>{Bge("Phosphoric", 10, Phosphate()), Bge("Na", 15, Sodium())}
                  : std::vector<TConstituentB>{Bge("His", 20, Histidine()), Bge("MES", 20, Mes()),
                                               Bge("Citric", 5, Citrate())};
    // The buffer alternates with each trial and the correction with every second one, so four
    // trials in a row cover all four combinations.
    const TZWData doc = Calculated(bge, analytes, trial % 4 < 2);
    const TCalcResults& r = settings.results;
    const int32_t nBGE = doc.bge.Count();
    int ownZones = 0;
    // Counting starts at 1 because entry 0 is no zone. With randomly drawn constants each analyte
    // is expected to have a zone of its own.
    for (std::size_t k = 1; k < r.zoneIsSystem.size(); ++k) ownZones += !r.zoneIsSystem[k];
    EXPECT_EQ(ownZones, doc.analytes.Count()) << "trial " << trial;
    for (int32_t n = 0; n < doc.analytes.Count(); ++n) {
      const double u = doc.analytes[n].uEff;
      bool exact = false;
      // Plain equality is intended: the zone must carry the very double stored as the effective
      // mobility, not a rounded eigenvalue near it.
      for (std::size_t k = 1; k < r.zoneMobilities.size(); ++k) exact = exact || r.zoneMobilities[k] == u;
      EXPECT_TRUE(exact) << "trial " << trial << " analyte " << n;
      for (double e : doc.eigenmobilities) EXPECT_GE(std::fabs(e - u), kAnalyteEigenTolerance);
      // The analyte's row of M: zero but for the diagonal, which is its mobility.
      const int32_t a = nBGE + n + 1;
      // Analyte rows follow the BGE rows, so with two BGE constituents the first analyte is row 3.
      // A row that is zero off the diagonal makes its diagonal element an eigenvalue of the whole
      // matrix.
      for (int32_t j = 1; j <= r.systemMatrix.ncols; ++j)
        EXPECT_EQ(r.systemMatrix[a][j], j == a ? u : 0.0) << "trial " << trial << " (" << a << ", " << j << ")";
    }
  }
}

TEST(LinearTheoryAnalytes, DiffusionRowOfAnAnalyte) {
  TTestSettings settings;
  const TZWData doc = Calculated({Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())},
                                 {Analyte("Benzoate", buffers::Benzoate())}, false);
  const TMatrix& D = settings.results.diffusionMatrix;
  // Two BGE constituents and one analyte, so the analyte is row 3 and its diagonal element should
  // be 33.6 * 0.02569, about 0.863.
  ASSERT_EQ(D.nrows, 3);
  // A univalent acid: both forms diffuse with u R T / F, the neutral one with the charged
  // form's mobility.
  EXPECT_LT(Rel(D[3][3], 33.6 * kRT_F), 1e-13);
  // A gradient of a BGE constituent causes no diffusion flux of an analyte present as a trace.
  EXPECT_EQ(D[3][1], 0.0);
  EXPECT_EQ(D[3][2], 0.0);
  // The Delta matrix is D in the eigenbasis.
  const TCalcResults& r = settings.results;
  const TMatrix delta = r.eigenvectorsInv * D * r.eigenvectors;
  // Exact equality relies on the product being formed in the same order, inverse times D first,
  // since rounding depends on it.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(r.deltaMatrix[i][j], delta[i][j]);
}

TEST(LinearTheoryAnalytes, UnderflowedConstantGivesTheSameResultsAsNoSuchForm) {
  // 10^(3 - 400) underflows to 0: such a form exists at no pH. Phosphate keeps the largest
  // charge magnitude the same in both documents, so the activity passes are the same too.
  for (bool correction : {false, true}) {
    SCOPED_TRACE(correction ? "corrected" : "uncorrected");
    TTestSettings settings;
    const std::vector<TConstituentB> bge = {Bge("Phosphoric", 10, buffers::Phosphate()),
                                            Bge("Na", 15, buffers::Sodium())};
    const TZWData with = Calculated(
        {bge[0], bge[1], Bge("Acetic", 10, {{-2, 400.0, 60.0}, {-1, 4.756, 42.4}})},
        {Analyte("Benzoate", {{-2, 400.0, 50.0}, {-1, 4.204, 33.6}})}, correction);
    // This has to be a copy: the second calculation overwrites settings.results, and a reference
    // would compare the new matrices with themselves.
    const TCalcResults resultsWith = settings.results;
    const TZWData without = Calculated({bge[0], bge[1], Bge("Acetic", 10, buffers::Acetate())},
                                       {Analyte("Benzoate", buffers::Benzoate())}, correction);
    EXPECT_EQ(with.pH, without.pH);
    EXPECT_EQ(with.ionicStrength, without.ionicStrength);
    EXPECT_EQ(with.conductivity, without.conductivity);
    EXPECT_EQ(with.bufferCapacity, without.bufferCapacity);
    EXPECT_EQ(with.eigenmobilities, without.eigenmobilities);
    // The extra form of charge -2 takes place 0 and moves the rest up by one, so acetate's charge
    // -1 is at index 1 here and at index 0 in the other document.
    EXPECT_EQ(with.bge[2].cForm[0], 0.0);
    EXPECT_EQ(with.bge[2].cForm[1], without.bge[2].cForm[0]);
    EXPECT_EQ(with.bge[2].uEff, without.bge[2].uEff);
    EXPECT_EQ(with.analytes[0].uEff, without.analytes[0].uEff);
    EXPECT_EQ(with.analytes[0].condSignal, without.analytes[0].condSignal);
    EXPECT_EQ(with.analytes[0].emd, without.analytes[0].emd);
    EXPECT_EQ(with.analytes[0].uv, without.analytes[0].uv);
    // Three BGE constituents and one analyte give four rows and columns.
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        EXPECT_EQ(resultsWith.systemMatrix[i][j], settings.results.systemMatrix[i][j]);
        EXPECT_EQ(resultsWith.diffusionMatrix[i][j], settings.results.diffusionMatrix[i][j]);
      }
  }
}

TEST(LinearTheoryAnalytes, EqualMobilitiesShareTheFirstZone) {
  TTestSettings settings;
  const TZWData doc = Calculated({Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())},
                                 {Analyte("A", buffers::Benzoate()), Analyte("B", buffers::Benzoate())}, false);
  EXPECT_EQ(doc.analytes[0].uEff, doc.analytes[1].uEff);
  int ownZones = 0;
  for (std::size_t k = 1; k < settings.results.zoneIsSystem.size(); ++k)
    ownZones += !settings.results.zoneIsSystem[k];
  // Both analytes find the same first matching eigenvalue, so one zone is marked as theirs. The
  // equal second eigenvalue keeps its system mark, yet the check below shows that it must stay out
  // of the document's list.
  EXPECT_EQ(ownZones, 1);
  for (double e : doc.eigenmobilities) EXPECT_NE(e, doc.analytes[0].uEff);
}

// The result is an index from 1, and 0 means that no eigenvalue matches.
TEST(LinearTheoryAnalytes, NoEigenvalueCloseEnoughMeansNoOwnZone) {
  TVector wr(3);
  wr[1] = 10;
  wr[2] = -5;
  wr[3] = -5 + 0.5e-11;
  EXPECT_EQ(OwnZone(10, wr), 1);
  // Entry 3 is nearer, at 0.1e-11 against 0.4e-11 for entry 2, so the search takes the first match
  // and not the closest.
  EXPECT_EQ(OwnZone(-5 + 0.4e-11, wr), 2);  // the first one within 1e-11
  // The distances are 2e-11 and 2.5e-11, both outside the tolerance.
  EXPECT_EQ(OwnZone(-5 - 2e-11, wr), 0);
  // A NaN mobility is within the tolerance of nothing and so gets no zone.
  EXPECT_EQ(OwnZone(std::nan(""), wr), 0);
}

// ---------------------------------------------------------------------------------------------
// What a run writes.

TEST(LinearTheoryResults, NonVerboseRunWritesOnlyTheEveryRunMembers) {
  TTestSettings settings;
  TCalcResults& r = settings.results;
  // Set beforehand so that the check after the run proves that the run itself clears it.
  r.reportEquilibrium = true;
  TZWData doc = MakeDocument({Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())},
                             {Analyte("Benzoate", buffers::Benzoate())}, true);
  ASSERT_TRUE(CalculateSystem(BuildConstituentMatrix(doc), doc, false));
  EXPECT_FALSE(r.reportEquilibrium);
  // The matrices of the eigenbasis and diffusion cover all three constituents even in this mode.
  // The group after it stays at the two BGE constituents.
  for (const TMatrix* m : {&r.eigenvectors, &r.eigenvectorsInv, &r.deltaMatrix, &r.diffusionMatrix})
    EXPECT_EQ(m->nrows, 3);
  for (const TMatrix* m : {&r.systemMatrix, &r.mobilitySlopes, &r.conductivitySlopes, &r.pHSlopes,
                           &r.conductivityIncrements})
    EXPECT_EQ(m->nrows, 2);
  EXPECT_TRUE(r.zoneProjectors.empty());
  EXPECT_TRUE(r.nonlinearMatrices.empty());
  EXPECT_FALSE(settings.report.HasLines());
  // Two eigenvalues and the unused entry 0.
  ASSERT_EQ(r.systemEigenRe.size(), 3u);
  EXPECT_EQ(r.systemEigenRe[1], doc.eigenmobilities[0]);
  EXPECT_EQ(r.systemEigenRe[2], doc.eigenmobilities[1]);
}

TEST(LinearTheoryResults, DeltaTextUsesTheAmplitudeDigits) {
  TTestSettings settings;
  // The digits must be set before the run, because the text is formatted while it calculates.
  settings.digits = 3;
  TZWData doc = MakeDocument({Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium())}, {}, true);
  ASSERT_TRUE(CalculateSystem(BuildConstituentMatrix(doc), doc, false));
  const TCalcResults& r = settings.results;
  EXPECT_EQ(r.deltaText, "DELTA MATRIX\n(use diagonal elements)\n\n" + r.deltaMatrix.ToString(3, 0, true));
  // Searching backwards from position 0 can match at the very start or nowhere, so this is a test
  // for the prefix.
  EXPECT_EQ(r.deltaText.rfind("DELTA MATRIX\n(use diagonal elements)\n\n", 0), 0u);
}

TEST(LinearTheoryResults, BlankBGEConstituentTakesPartAsAnyOther) {
  TTestSettings settings;
  const TZWData doc = Calculated({Bge("Acetic", 20, buffers::Acetate()), Bge("Na", 10, buffers::Sodium()),
                                  Bge("Tris", 0, buffers::Tris())},
                                 {Analyte("Benzoate", buffers::Benzoate())}, true);
  for (double c : doc.bge[2].cForm) EXPECT_EQ(c, 0.0);
  // Its own eigenvalue is its effective mobility and counts among the system eigenvalues.
  EXPECT_NE(std::find(doc.eigenmobilities.begin(), doc.eigenmobilities.end(), doc.bge[2].uEff),
            doc.eigenmobilities.end());
  // Its UV entry exists like any other; a constituent absent from the BGE does not appear in
  // an analyte's zone to first order.
  ASSERT_EQ(doc.analytes[0].uv.size(), 3u);
  EXPECT_LT(std::fabs(doc.analytes[0].uv[2]), 1e-12);
  // The entry of the first constituent is clearly not 0, which shows that the tiny value above
  // comes from the missing constituent and not from an empty signal.
  EXPECT_GT(std::fabs(doc.analytes[0].uv[0]), 1e-3);
}

// ---------------------------------------------------------------------------------------------
// Failures.

TEST(LinearTheoryFailures, ZeroPositiveConstantRaisesTheNumberedError) {
  TTestSettings settings;
  // For a positive form the vanished constant stands in the denominator, as its share grows with
  // cH / K. It cannot be treated as an absent form, unlike a negative form whose share is
  // proportional to K.
  TZWData doc = MakeDocument({Bge("Acetic", 20, buffers::Acetate()), Bge("Base", 10, {{1, 400.0, 30.0}})}, {}, false);
  try {
    CalculateSystem(BuildConstituentMatrix(doc), doc, true);
    // Reached when the call returns normally, which would otherwise let the test pass without
    // checking anything.
    ADD_FAILURE() << "no exception";
  } catch (const TZWError& e) {
    EXPECT_EQ(std::string(e.what()), "(Calculate>>ElneutG): " + NumberedErrorText(-3));
  }
}

TEST(LinearTheoryFailures, ActivityLoopThatDoesNotConvergeIsABGECalculationError) {
  TTestSettings settings;
  // The acid is fully dissociated and balances the sodium, 3 * 10000 = 30000 mM. The ionic
  // strength is half of 9 * 10000 + 30000, so 60000 mM, which drives the activity correction far
  // beyond ordinary buffers.
  TZWData doc = MakeDocument({Bge("A", 10000, {{-3, -5.0, 60.0}, {-2, -4.0, 50.0}, {-1, -3.0, 40.0}}),
                              Bge("Na", 30000, StrongCation(50.0))},
                             {}, true);
  try {
    CalculateSystem(BuildConstituentMatrix(doc), doc, true);
    ADD_FAILURE() << "no exception";
  } catch (const TZWError& e) {
    // This failure carries a plain message, without the prefix and numbered text of the previous
    // test.
    EXPECT_EQ(std::string(e.what()), "BGE calculation error");
  }
}
