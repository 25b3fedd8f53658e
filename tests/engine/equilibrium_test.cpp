#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/equilibrium.h"
#include "engine_fixtures.h"
#include "numerics/errors.h"
#include "numerics/format.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
// The bisection stops at a relative bracket width of 1e-13; cH lies within that of the root,
// and a few rounding errors of the charge balance come on top.
constexpr double kRootTol = 4e-13;
// The activity loop stops when gamma changes by less than 1e-5 relative; quantities that follow
// gamma carry an error of that order.
constexpr double kActivityTol = 3e-5;

double Rel(double value, double expected) { return std::fabs(value - expected) / std::fabs(expected); }

TEquilibriumTables TablesFor(const std::vector<TConstituentB>& bge,
                             const std::vector<TConstituentA>& analytes = {}) {
  if (bge.empty() && analytes.empty()) {
    TEquilibriumTables none;
    none.Resize(0, {0}, {0});
    return none;
  }
  return TablesOf(MakeDocument(bge, analytes, false));
}

// Strong electrolytes: constants so extreme that the fractions are 1 to double precision.
std::vector<TForm> StrongCation(double u) { return {{1, 30.0, u}}; }
std::vector<TForm> StrongAnion(double u) { return {{-1, -20.0, u}}; }

// pH 7 water shifted by -0.001 mM (type 1) or +0.001 mM (type 2): x² - s x - Kw = 0.
double WaterCH(int type) {
  const double s = type == solveAcidAdded ? 0.001 : (type == solveBaseAdded ? -0.001 : 0.0);
  return (s + std::sqrt(s * s + 4 * kWaterProduct)) / 2;
}

}  // namespace

TEST(EquilibriumPureWater, TypesOnEitherSideOfNeutral) {
  TTestSettings settings;
  // No constituents; an analyte only; a BGE constituent of concentration 0.
  const std::vector<TEquilibriumTables> cases = {
      TablesFor({}), TablesFor({}, {Analyte("Benzoate", buffers::Benzoate())}),
      TablesFor({Bge("Tris", 0, buffers::Tris())})};
  for (std::size_t n = 0; n < cases.size(); ++n) {
    for (int type : {solveUnchanged, solveAcidAdded, solveBaseAdded}) {
      SCOPED_TRACE("case " + std::to_string(n) + " type " + std::to_string(type));
      TEquilibriumTables t = cases[n];
      TEquilibriumState s;
      ASSERT_EQ(EquilibriumIS(t, false, s, type), 0);
      const double cH = WaterCH(type);
      EXPECT_LT(Rel(s.cH, cH), kRootTol);
      EXPECT_EQ(s.cOH, kWaterProduct / s.cH);
      EXPECT_LT(std::fabs(s.pH - (3 - std::log10(cH))), 1e-12);
      const double shift = type == solveUnchanged ? 0.0 : 0.001;
      EXPECT_LT(Rel(s.IS, (cH + kWaterProduct / cH + shift) / 2), kRootTol);
      EXPECT_EQ(s.Kw, kWaterProduct);
      EXPECT_EQ(s.uH, kMobilityH);
      EXPECT_EQ(s.uOH, kMobilityOH);
      for (int32_t i = 1; i <= t.count; ++i)
        for (int32_t z = t.chargeMin[i]; z <= t.chargeMax[i]; ++z) {
          if (z != 0) {
            EXPECT_EQ(t.formConc[i][z], 0.0);
          }
        }
    }
  }
  EXPECT_LT(WaterCH(solveBaseAdded), 1e-4);
  EXPECT_GT(WaterCH(solveAcidAdded), 1e-4);
}

TEST(EquilibriumPureWater, CorrectionKeepsPH7AndCorrectsAnAnalyte) {
  TTestSettings settings;
  TEquilibriumTables t = TablesFor({}, {Analyte("Benzoate", buffers::Benzoate())});
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, true, s, solveUnchanged), 0);
  // cH = sqrt(Kw) / g1 and pH = -log10(cH g1) + 3.
  EXPECT_LT(std::fabs(s.pH - 7), kActivityTol);
  EXPECT_LT(Rel(s.IS, 1e-4), 1e-3);
  EXPECT_GT(s.Kw, kWaterProduct);  // 1e-8 / g1², g1 < 1
  // Weight 0 in the Onsager-Fuoss sums, but corrected all the same.
  EXPECT_EQ(t.formConc[1][-1], 0.0);
  EXPECT_LT(t.mobility[1][-1], 33.6);
  EXPECT_GT(t.mobility[1][-1], 33.5);
}

TEST(EquilibriumStrongElectrolyte, FullyDissociatedSalt) {
  TTestSettings settings;
  TEquilibriumTables t =
      TablesFor({Bge("Na", 10, StrongCation(51.9)), Bge("Cl", 10, StrongAnion(79.1))});
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  EXPECT_LT(std::fabs(s.pH - 7), 1e-10);
  EXPECT_LT(Rel(t.formConc[1][1], 10), 4 * kEps);
  EXPECT_LT(Rel(t.formConc[2][-1], 10), 4 * kEps);
  EXPECT_LT(Rel(s.IS, (10 + 10 + 2e-4) / 2), 1e-13);

  // With the correction: IS = (cNa + cCl + cH + cOH) / 2 and Kw = 1e-8 / g1².
  TEquilibriumTables tc =
      TablesFor({Bge("Na", 10, StrongCation(51.9)), Bge("Cl", 10, StrongAnion(79.1))});
  ASSERT_EQ(EquilibriumIS(tc, true, s, solveUnchanged), 0);
  const double I = s.IS * 0.001;
  const double g1 = std::pow(10.0, -0.50925 * std::sqrt(I) / (1 + 1.5 * std::sqrt(I)) + 0.1 * I);
  EXPECT_LT(Rel(s.Kw, kWaterProduct / (g1 * g1)), kActivityTol);
  EXPECT_LT(Rel(s.IS, (10 + 10 + s.cH + s.cOH) / 2), 1e-13);
  EXPECT_LT(std::fabs(s.pH - 7), kActivityTol);
  // Onsager-Fuoss lowers every mobility.
  EXPECT_LT(tc.mobility[1][1], 51.9);
  EXPECT_LT(tc.mobility[2][-1], 79.1);
  EXPECT_LT(s.uH, kMobilityH);
  EXPECT_LT(s.uOH, kMobilityOH);
}

// Acetic acid 20 mM half titrated by a strong base of 10 mM. The charge balance
// cNa + cH = cA + cOH and the mass action Ka = cH cA / cHA give the fixed point
// x = Ka (cHA / cA) with cA = 10 + x - Kw/x, cHA = 20 - cA; pH = pKa + log10(cA / cHA) when
// nothing is corrected.
struct THalfTitration {
  double x;   // cH, mM
  double cA;  // acetate, mM
};

THalfTitration SolveHalfTitration(double Ka, double Kw) {
  double x = Ka;
  for (int k = 0; k < 200; ++k) {
    const double cA = 10 + x - Kw / x;
    x = Ka * (20 - cA) / cA;
  }
  return {x, 10 + x - Kw / x};
}

TEST(EquilibriumWeakAcid, HendersonHasselbalchWithoutCorrection) {
  TTestSettings settings;
  const double pKa = 4.756;
  TEquilibriumTables t =
      TablesFor({Bge("Acetic", 20, {{-1, pKa, 42.4}}), Bge("Na", 10, StrongCation(51.9))});
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  const THalfTitration hand = SolveHalfTitration(std::pow(10.0, 3 - pKa), kWaterProduct);
  EXPECT_LT(Rel(s.cH, hand.x), kRootTol);
  EXPECT_LT(std::fabs(s.pH - (pKa + std::log10(hand.cA / (20 - hand.cA)))), 1e-12);
  EXPECT_LT(std::fabs(s.pH - pKa), 0.01);  // the textbook approximation
  EXPECT_LT(Rel(t.formConc[1][-1], hand.cA), 1e-12);
}

TEST(EquilibriumWeakAcid, ActivityCoefficientsByHand) {
  TTestSettings settings;
  const double pKa = 4.756, Ka = std::pow(10.0, 3 - pKa);
  TEquilibriumTables t =
      TablesFor({Bge("Acetic", 20, {{-1, pKa, 42.4}}), Bge("Na", 10, StrongCation(51.9))});
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, true, s, solveUnchanged), 0);

  // log10 g1 = -0.50925 √I / (1 + 1.5 √I) + 0.1 I with I in mol/L; the concentration constants
  // Ka / g1² (z = -1: K0 g0 / g1 / g1) and Kw / g1²; pH = -log10(cH g1) + 3.
  double IS = 10, g1 = 1, x = 0;
  for (int pass = 0; pass < 100; ++pass) {
    const double I = IS * 0.001;
    g1 = std::pow(10.0, -0.50925 * std::sqrt(I) / (1 + 1.5 * std::sqrt(I)) + 0.1 * I);
    const THalfTitration h = SolveHalfTitration(Ka / (g1 * g1), kWaterProduct / (g1 * g1));
    x = h.x;
    IS = (10 + h.cA + h.x + kWaterProduct / (g1 * g1) / h.x) / 2;
  }
  const double pH = -std::log10(x * g1) + 3;
  EXPECT_LT(std::fabs(s.pH - pH), kActivityTol);
  EXPECT_LT(Rel(s.IS, IS), kActivityTol);
  EXPECT_LT(Rel(t.K[1][-1], Ka / (g1 * g1)), kActivityTol);
  EXPECT_LT(Rel(t.K[2][1], std::pow(10.0, 3 - 30.0)), 4 * kEps);  // z = +1: g1 / g1 / g0
  EXPECT_LT(Rel(s.Kw, kWaterProduct / (g1 * g1)), kActivityTol);
  EXPECT_LT(s.pH, pKa);  // g1 < 1 lowers the pH below the uncorrected value
}

TEST(EquilibriumConstants, ZeroPositiveProductRaisesTheNumberedError) {
  TTestSettings settings;
  const std::string expected = "(Calculate>>ElneutG): " + NumberedErrorText(-3);
  for (bool correction : {false, true}) {
    // 10^(3 - 400) underflows to 0.
    TEquilibriumTables t = TablesFor({Bge("Base", 10, {{1, 400.0, 30.0}})});
    TEquilibriumState s;
    try {
      EquilibriumIS(t, correction, s, solveUnchanged);
      ADD_FAILURE() << "no exception";
    } catch (const TZWError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
}

TEST(EquilibriumConstants, ZeroNegativeConstantMakesTheDeeperFormsVanish) {
  TTestSettings settings;
  // Phosphate whose third constant underflows, against phosphate without a third form.
  TEquilibriumTables t = TablesFor(
      {Bge("P", 10, {{-3, 400.0, 71.5}, {-2, 7.21, 61.5}, {-1, 2.16, 35.1}}), Bge("Na", 15, buffers::Sodium())});
  TEquilibriumTables ref =
      TablesFor({Bge("P", 10, {{-2, 7.21, 61.5}, {-1, 2.16, 35.1}}), Bge("Na", 15, buffers::Sodium())});
  TEquilibriumState s, sRef;
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  ASSERT_EQ(EquilibriumIS(ref, false, sRef, solveUnchanged), 0);
  EXPECT_EQ(t.cumulative[1][-3], 0.0);
  EXPECT_EQ(t.formConc[1][-3], 0.0);
  EXPECT_EQ(s.cH, sRef.cH);
  EXPECT_EQ(t.formConc[1][-2], ref.formConc[1][-2]);
  EXPECT_EQ(s.IS, sRef.IS);
}

TEST(EquilibriumActivity, LoopThatDoesNotConvergeFails) {
  TTestSettings settings;
  // 10 M of a strong trivalent acid with its sodium salt: the activity passes do not settle.
  TEquilibriumTables t = TablesFor({Bge("A", 10000, {{-3, -5.0, 60.0}, {-2, -4.0, 50.0}, {-1, -3.0, 40.0}}),
                                    Bge("Na", 30000, StrongCation(50.0))});
  TEquilibriumState s;
  EXPECT_EQ(EquilibriumIS(t, true, s, solveUnchanged), 1);
  TEquilibriumTables t0 = TablesFor({Bge("A", 10000, {{-3, -5.0, 60.0}, {-2, -4.0, 50.0}, {-1, -3.0, 40.0}}),
                                     Bge("Na", 30000, StrongCation(50.0))});
  EXPECT_EQ(EquilibriumIS(t0, false, s, solveUnchanged), 0);
}

TEST(EquilibriumReport, WithoutCorrection) {
  TTestSettings settings;
  settings.results.reportEquilibrium = true;
  settings.report.Append("old");
  TEquilibriumTables t =
      TablesFor({Bge("Acetic", 20, {{-1, 4.756, 42.4}}), Bge("Na", 10, StrongCation(51.9))});
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  const std::vector<std::string> expected = {
      "*****INPUT pK*****", "[1, -1] = 4.756", "[2, 1] = 30", "[pKw] = 14",
      "pH = " + FloatToStr(s.pH), "CH = " + FloatToStr(s.cH)};
  EXPECT_EQ(settings.report.lines, expected);
}

TEST(EquilibriumReport, AlwaysClearAndTheSeparator) {
  TTestSettings settings;
  TEquilibriumTables t = TablesFor({Bge("Acetic", 20, buffers::Acetate())});
  TEquilibriumState s;

  // Cleared on every solve, also one that writes nothing.
  settings.report.Append("old");
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  EXPECT_FALSE(settings.report.HasLines());

  settings.alwaysClear = false;
  settings.results.reportEquilibrium = true;
  settings.report.Append("old");
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  ASSERT_GE(settings.report.lines.size(), 5u);
  EXPECT_EQ(settings.report.lines[0], "old");
  EXPECT_EQ(settings.report.lines[1], "");
  EXPECT_EQ(settings.report.lines[2], std::string(130, '*'));
  EXPECT_EQ(settings.report.lines[3], "");
  EXPECT_EQ(settings.report.lines[4], "*****INPUT pK*****");

  // An empty report gets no separator.
  settings.report.Clear();
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  EXPECT_EQ(settings.report.lines[0], "*****INPUT pK*****");
}

TEST(EquilibriumReport, WithCorrectionBlocksInOrder) {
  TTestSettings settings;
  settings.results.reportEquilibrium = true;
  TEquilibriumTables t = TablesFor({Bge("P", 10, buffers::Phosphate()), Bge("Na", 15, buffers::Sodium())});
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, true, s, solveAcidAdded), 0);
  const std::vector<std::string>& lines = settings.report.lines;

  const std::vector<std::string> headers = {"*****INPUT pK*****", "*****INPUT u*****",
                                            "*****IS report*****", "*****OUTPUT u*****",
                                            "*****OUTPUT pK*****"};
  std::size_t at = 0;
  for (const std::string& h : headers) {
    while (at < lines.size() && lines[at] != h) ++at;
    EXPECT_LT(at, lines.size()) << h;
  }
  // Ions: 3 phosphate forms, sodium, H+ and OH-.
  int ionLines = 0;
  for (const std::string& l : lines) ionLines += l.rfind("j = ", 0) == 0;
  EXPECT_EQ(ionLines, 6);

  // Output pKw = 6 - log10(1e-8 / g1²) = 14 + 2 log10 g1, below 14.
  double gH = 0, pKwOut = 0, ISline = 0;
  for (const std::string& l : lines) {
    if (l.rfind("gH = ", 0) == 0) TextToFloat(l.substr(5), '.', gH);
    if (l.rfind("[pKw] = ", 0) == 0) TextToFloat(l.substr(8), '.', pKwOut);
    if (l.rfind("IS = ", 0) == 0) TextToFloat(l.substr(5, l.find(" mM") - 5), '.', ISline);
  }
  EXPECT_LT(std::fabs(pKwOut - (14 + 2 * std::log10(gH))), 1e-12);
  EXPECT_LT(pKwOut, 14);
  // The Onsager-Fuoss ionic strength leaves out the 0.001 mM ion of the shifted solves.
  EXPECT_LT(std::fabs(ISline - (s.IS - 0.0005)), 1e-9);
  EXPECT_EQ(lines.back(), "");
  EXPECT_EQ(lines[lines.size() - 2], "**********");
}

TEST(EquilibriumOnsFuoss, ComplexationModeKeepsTheLigandUncorrected) {
  struct TCase {
    int mode;
    bool isBox;
    bool ligandCorrected;
  };
  for (const TCase& c : {TCase{0, false, true}, TCase{1, false, true}, TCase{2, false, false},
                         TCase{3, false, false}, TCase{2, true, true}, TCase{3, true, true}}) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.isBox ? " checked" : " unchecked"));
    TTestSettings settings;
    settings.complexationMode = c.mode;
    settings.complexationISCorrection = c.isBox;
    TEquilibriumTables t = TablesFor({Bge("Acetic", 20, buffers::Acetate()),
                                      Bge("Na", 10, buffers::Sodium()),
                                      Bge("Ligand", 5, buffers::Imidazole())});
    TEquilibriumState s;
    ASSERT_EQ(EquilibriumIS(t, true, s, solveUnchanged), 0);
    EXPECT_LT(t.mobility[1][-1], 42.4);
    EXPECT_LT(t.mobility[2][1], 51.9);
    EXPECT_EQ(t.mobility[3][1] == 52.0, !c.ligandCorrected);
  }
}

TEST(EquilibriumMicellar, MicellesCountWithTheirChargeInTheIonicStrength) {
  TTestSettings settings;
  settings.micellarMode = true;
  settings.micellarChargeInOnsFuoss = true;
  const auto tables = [] {
    return TablesFor({Bge("SDS", 10, StrongAnion(40.0)), Bge("Na", 10, StrongCation(51.9))});
  };
  TEquilibriumTables t = tables();
  TEquilibriumState s;
  ASSERT_EQ(EquilibriumIS(t, false, s, solveUnchanged), 0);
  // S - d + cmc + q² (d - cmc) / omega with d = 10, cmc = 1.7, q = 64, omega = 64.
  const double S = s.cH + s.cOH + 10 + 10;
  EXPECT_LT(Rel(s.IS, (S - 10 + 1.7 + 64.0 * 64.0 * (10 - 1.7) / 64) / 2), 1e-12);

  // Onsager-Fuoss reports the ionic strength it used in the micellar window's label.
  TEquilibriumTables tc = tables();
  ASSERT_EQ(EquilibriumIS(tc, true, s, solveUnchanged), 0);
  EXPECT_EQ(settings.lastOnsFuossIS.rfind("Last OnsFuoss IS: ", 0), 0u);
  double shown = 0;
  ASSERT_TRUE(TextToFloat(settings.lastOnsFuossIS.substr(18), '.', shown));
  EXPECT_GT(shown, 250);

  // Either box alone changes nothing.
  settings.micellarChargeInOnsFuoss = false;
  TEquilibriumTables plain = tables();
  ASSERT_EQ(EquilibriumIS(plain, false, s, solveUnchanged), 0);
  EXPECT_LT(Rel(s.IS, (s.cH + s.cOH + 20) / 2), 1e-13);
}
