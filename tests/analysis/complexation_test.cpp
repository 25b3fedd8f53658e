// The complexation computation: detection of the arrangement, the closed forms of the three
// modes against the engine's own eigenvectors and second-order slopes, finite differences of
// the recalculated copy and limits worked out by hand, the ligand rule of the ionic-strength
// correction while a copy is calculated, and the plot loop with its export text.

#include "analysis/complexation.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <cmath>
#include <complex>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/calculate_document.h"
#include "engine/engine_fixtures.h"
#include "numerics/errors.h"
#include "numerics/format.h"
#include "support/recorders.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kF = 96485;

double RelativeError(double value, double truth) {
  return std::fabs(value - truth) / std::fabs(truth);
}

// Strong forms: pKa far outside the buffers' pH, so that alpha differs from 1 by < 1e-12.
std::vector<TForm> StrongAnion(int z, double u) {
  std::vector<TForm> forms;
  for (int k = -z; k >= 1; --k) forms.push_back({-k, -12.0, k == -z ? u : 20.0});
  return forms;
}
std::vector<TForm> StrongCation(double u) { return {{1, 26.0, u}}; }

// Mode 1: sodium acetate with one strong analyte.
TZWData Mode1Document(bool correction, bool anion) {
  return MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      {anion ? Analyte("Chloride", StrongAnion(-1, 79.1)) : Analyte("Cation", StrongCation(30))},
      correction);
}

// Mode 2: Tris-MES with a strong anionic ligand; mode 3 adds sodium as its counterion.
TZWData LigandDocument(int mode, bool correction, int zL = -2) {
  std::vector<TConstituentB> bge = {Bge("MES", 20, buffers::Mes()),
                                    Bge("Tris", 15, buffers::Tris()),
                                    Bge("Ligand", 2, StrongAnion(zL, 30))};
  if (mode == 3) bge.push_back(Bge("Sodium", 2, buffers::Sodium()));
  return MakeDocument(bge, {}, correction);
}

// The document calculated as the main window does, then a computation prepared on it.
struct TPrepared {
  explicit TPrepared(TZWData doc, double kx = 4.037, double ux = 8.82, bool isL = false)
      : settings(computation), document(std::move(doc)) {
    SetCalcSettings(&settings);
    EXPECT_EQ(CalculateDocument(document, true), 1);
    const TComplexationSetup setup = DetectComplexationMode(document, true);
    computation.mode = setup.mode;
    computation.kx = kx;
    computation.ux = ux * 1e-9;
    computation.isCorrectionL = isL;
    EXPECT_EQ(computation.Prepare(document), TComplexationStatus::ok);
  }
  ~TPrepared() { SetCalcSettings(nullptr); }
  TPrepared(const TPrepared&) = delete;
  TPrepared& operator=(const TPrepared&) = delete;

  TComplexationStatus At(double cL) {
    computation.cL = cL;
    return computation.Calculate();
  }

  TComplexation computation;
  TComplexationCalcSettings settings;
  TZWData document;
};

TEST(ComplexationSetup, DetectsTheArrangementOrExplainsWhyNot) {
  const std::string calc = "Please Calculate input in the main window.";
  const std::string wrong = "Incorrect BGE or Analyte setup in the main window.";
  const std::string analyteBoth =
      "Analyte cannot have both maximum charge numbers nonzero (n < 0 and p > 0).";
  const std::string ligandBoth =
      "Ligand (3rd constituent) cannot have both maximum charge numbers nonzero (n < 0 and p > "
      "0).";
  TZWData twoAnalytes = Mode1Document(true, true);
  twoAnalytes.SetCounts(2, 2);
  twoAnalytes.analytes[1] = twoAnalytes.analytes[0];
  TZWData amphoteric = Mode1Document(true, true);
  amphoteric.analytes[0] = Analyte("Glycine", buffers::Glycine());
  amphoteric.analytes[0].SetBGECount(2);
  TZWData ligandWithAnalyte = LigandDocument(2, true);
  ligandWithAnalyte.SetCounts(3, 1);
  TZWData amphotericLigand = LigandDocument(3, true);
  amphotericLigand.bge[2] = Bge("Histidine", 2, buffers::Histidine());
  TZWData fiveBge = LigandDocument(3, true);
  fiveBge.AddBGE(Bge("Chloride", 1, buffers::Chloride()));
  TZWData divalentCation = Mode1Document(true, true);
  divalentCation.analytes[0] = Analyte("Mg", {{1, 20.0, 30}, {2, 20.0, 55}});
  divalentCation.analytes[0].SetBGECount(2);

  struct TCase {
    const char* name;
    TZWData doc;
    bool valid;
    int mode;
    int z;
    std::string warning;
  } cases[] = {
      {"mode 1, anion", Mode1Document(true, true), true, 1, -1, ""},
      {"mode 1, divalent cation", divalentCation, true, 1, 2, ""},
      {"mode 2", LigandDocument(2, true), true, 2, -2, ""},
      {"mode 3", LigandDocument(3, true, -3), true, 3, -3, ""},
      {"not calculated", Mode1Document(true, true), false, 0, 0, calc},
      {"two analytes", twoAnalytes, true, 0, 0, wrong},
      {"3 BGE with an analyte", ligandWithAnalyte, true, 0, 0, wrong},
      {"5 BGE", fiveBge, true, 0, 0, wrong},
      {"amphoteric analyte", amphoteric, true, 0, 0, analyteBoth},
      {"amphoteric ligand", amphotericLigand, true, 0, 0, ligandBoth},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TComplexationSetup setup = DetectComplexationMode(c.doc, c.valid);
    EXPECT_EQ(setup.mode, c.mode);
    EXPECT_EQ(setup.warning, c.warning);
    if (c.mode != 0) {
      EXPECT_EQ(setup.z, c.z);
    }
  }
}

// Without complexation the analyte is an ordinary strong analyte of the document: (a1, a2, 1)
// is the eigenvector of its own zone, and S is the slope of that zone's mobility on the
// analyte that the engine's second-order block computes (uc(inj), 1e-9 m2/(V s mM)).
TEST(ComplexationMode1, WithoutComplexationMatchesTheEnginesOwnZone) {
  struct TCase {
    bool correction, anion, isL;
  } cases[] = {
      {false, true, false}, {false, false, false}, {true, true, true}, {true, false, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "correction " << c.correction << " anion " << c.anion);
    TPrepared p(Mode1Document(c.correction, c.anion), 0.0, 8.82, c.isL);
    ASSERT_EQ(p.At(3.0), TComplexationStatus::ok);
    const TComplexation& x = p.computation;
    const TCalcResults& results = p.settings.Results();
    const double uEff = p.document.analytes[0].uEff;
    int zone = 0;
    for (int k = 1; k <= 3; ++k)
      if (!results.zoneIsSystem[k]) zone = k;
    ASSERT_GT(zone, 0);
    // Mobilities of order 1e-8 m2/(V s); the eigen solver and a strong form of 1 - 1e-12.
    const double tol = 1e-9;
    EXPECT_LT(RelativeError(x.ueffA * 1e9, uEff), tol);
    EXPECT_EQ(x.slopes[2], 0.0);
    const TMatrix& E = results.eigenvectors;
    EXPECT_LT(RelativeError(x.slopes[0], E[1][zone] / E[3][zone]), tol);
    EXPECT_LT(RelativeError(x.slopes[1], E[2][zone] / E[3][zone]), tol);
    EXPECT_LT(RelativeError(x.sEmd * 1e9, results.mobilitySlopes[zone][3]), 1e-7);
    EXPECT_LT(RelativeError(x.sx, x.sEmd * 1000 * x.kappa0 / x.ueffA * 0.5), 4 * kEps);
  }
}

// The closed form written out by hand for one cL from the document and its results, with the
// 2 x 2 system solved by Eigen instead of Cramer's rule.
TEST(ComplexationMode1, ClosedFormByHand) {
  const double kx = 4.037, uxIn = 8.82, cL = 2.5;
  TPrepared p(Mode1Document(true, true), kx, uxIn);
  ASSERT_EQ(p.At(cL), TComplexationStatus::ok);
  const TComplexation& x = p.computation;
  const TZWData& d = p.document;
  const TCalcResults& res = p.settings.Results();
  const double ux = uxIn * 1e-9, uA = 79.1e-9, zA = -1, s = -1;
  const double f = kx * cL / (1 + kx * cL);
  const double ueffA = s * ((1 - f) * uA + f * ux);
  const double delta = ueffA - s * uA;
  const double k0 = d.conductivity;
  auto M = [&](int r, int c) { return res.systemMatrix[r][c] * 1e-9; };
  auto K = [&](int j) { return res.conductivityIncrements[j][j]; };
  Eigen::Matrix2d A;
  A << ueffA - M(1, 1), -M(1, 2), -M(2, 1), ueffA - M(2, 2);
  Eigen::Vector2d P(M(1, 3) - kF * d.bge[0].c * d.bge[0].uEff * 1e-9 * zA * delta / k0,
                    M(2, 3) - kF * d.bge[1].c * d.bge[1].uEff * 1e-9 * zA * delta / k0);
  const Eigen::Vector2d a = A.fullPivLu().solve(P);
  const double a3 = s * ux * f / ueffA;
  const double X = s * kx * (1 - f) * (1 - f) * (ux - uA);
  const double S = 2 * (-(ueffA / k0) * (K(1) * a(0) + K(2) * a(1)) -
                        delta * kF * zA * ueffA / k0 - f * X - (ueffA / k0) * K(3) + X * a3);
  // A handful of operations on well-scaled values: a few hundred ulps at most.
  const double tol = 1e-12;
  EXPECT_LT(RelativeError(x.ueffA, ueffA), tol);
  EXPECT_EQ(x.ueffL, 0.0);
  EXPECT_LT(RelativeError(x.slopes[0], a(0)), tol);
  EXPECT_LT(RelativeError(x.slopes[1], a(1)), tol);
  EXPECT_LT(RelativeError(x.slopes[2], a3), tol);
  EXPECT_LT(RelativeError(x.sEmd, S), tol);
  EXPECT_LT(RelativeError(x.sx, 0.5 * S * 1000 * k0 / ueffA), tol);
  // ueffA lies between the free analyte's and the complex's mobility.
  EXPECT_LT(std::fabs(x.ueffA), uA);
  EXPECT_GT(std::fabs(x.ueffA), ux);
}

// A complex as mobile as the free analyte changes nothing: S is that of Kx = 0 at every cL.
TEST(ComplexationMode1, ComplexOfTheAnalytesMobilityChangesNothing) {
  TPrepared free(Mode1Document(false, false), 0.0, 30.0);
  ASSERT_EQ(free.At(0), TComplexationStatus::ok);
  const double s0 = free.computation.sEmd;
  for (double cL : {0.0, 0.1, 1.0, 10.0, 100.0}) {
    SCOPED_TRACE(cL);
    TPrepared p(Mode1Document(false, false), 4.037, 30.0);
    ASSERT_EQ(p.At(cL), TComplexationStatus::ok);
    EXPECT_LT(RelativeError(p.computation.sEmd, s0), 64 * kEps);
    EXPECT_LT(RelativeError(p.computation.ueffA, free.computation.ueffA), 4 * kEps);
  }
}

// A mode-1 computation on hand-made inputs (no document): ux = 0, Kx = 0.5, zA = +1.
TComplexation HandMadeMode1(double uA, double m11) {
  TComplexation x;
  x.mode = 1;
  x.kx = 0.5;
  x.ux = 0;
  x.uA = uA;
  x.zA = 1;
  x.kappa0 = 0.1;
  x.cBGE = {10, 10, 0};
  x.uBGE = {-40e-9, 50e-9, 0};
  x.m[0] = {m11, 0, 1e-9, 0};
  x.m[1] = {0, -20e-9, 2e-9, 0};
  x.kInc = {0.003, 0.004, 0.005, 0};
  return x;
}

// ueffA = 0 (an analyte of zero mobility) leaves a3 without a value: it is taken as 0 and
// said so, and Sx is infinite; S stays finite.
TEST(ComplexationMode1, ZeroAnalyteMobilityGivesA3ZeroAndInfiniteSx) {
  TComplexation x = HandMadeMode1(0, 30e-9);
  x.cL = 1;
  ASSERT_EQ(x.Calculate(), TComplexationStatus::ok);
  EXPECT_TRUE(x.resultValid);
  EXPECT_EQ(x.ueffA, 0.0);
  EXPECT_TRUE(x.a3Undefined);
  EXPECT_EQ(x.slopes[2], 0.0);
  EXPECT_TRUE(x.sxInfinite);
  EXPECT_EQ(x.sx, 0.0);
  EXPECT_TRUE(std::isfinite(x.sEmd));
  EXPECT_TRUE(std::isfinite(x.slopes[0]) && std::isfinite(x.slopes[1]));
}

// At cL = 0, ueffA = uA = M11 makes the 2 x 2 determinant exactly 0: no result of that step.
TEST(ComplexationMode1, ZeroDeterminantGivesNoResult) {
  TComplexation x = HandMadeMode1(25e-9, 25e-9);
  x.cL = 0;
  EXPECT_EQ(x.Calculate(), TComplexationStatus::singular);
  EXPECT_FALSE(x.resultValid);
  EXPECT_EQ(x.computingMode, 0);
  EXPECT_EQ(SingularMessage(0), "Singular system: no result for cL = 0.");
  EXPECT_EQ(SingularMessage(2.5), "Singular system: no result for cL = 2.5.");
}

// The ligand's free charge z and mobility u of the test documents (1e-9 m2/(V s)).
constexpr double kLigandU = 30;

// With a complex as mobile as the free ligand, adding analyte moves no constituent (r = 0,
// so a = 0) and only binds free ligand: d(ueffA)/dcA = -ueffA Kx (1 - f)^2, doubled in S.
TEST(ComplexationLigandModes, ComplexOfTheLigandsMobilityOnlyBindsLigand) {
  for (int mode : {2, 3}) {
    for (double cL : {0.5, 2.0, 7.0}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " cL " << cL);
      const double kx = 4.037;
      TPrepared p(LigandDocument(mode, true), kx, kLigandU);
      ASSERT_EQ(p.At(cL), TComplexationStatus::ok);
      const TComplexation& x = p.computation;
      const double f = kx * cL / (1 + kx * cL);
      EXPECT_EQ(x.uL, kLigandU * 1e-9);
      EXPECT_LT(RelativeError(x.ueffA, -kLigandU * 1e-9 * f), 4 * kEps);
      for (int j = 0; j < mode + 1; ++j) EXPECT_EQ(x.slopes[j], 0.0) << j;
      EXPECT_LT(RelativeError(x.sEmd, -2 * x.ueffA * kx * (1 - f) * (1 - f)), 16 * kEps);
    }
  }
}

// M and K of the computation are those of the copy at cL: M_rc = kappa d(c_r ueff_r/kappa)/dc_c
// and K_j = d kappa/d c_j by central differences of the copy (no ionic-strength correction,
// which the linear model leaves out); the slopes solve (ueffA I - M) a = r (Eigen's LU), and
// S follows from them by hand.
TEST(ComplexationLigandModes, CopyAtCLAgainstFiniteDifferences) {
  for (int mode : {2, 3}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    const int n = mode + 1;
    const double kx = 2.0, uxIn = 12.0, cL = 3.0;
    TPrepared p(LigandDocument(mode, false), kx, uxIn);
    ASSERT_EQ(p.At(cL), TComplexationStatus::ok);
    const TComplexation& x = p.computation;
    const TZWData copy = x.workDocument;
    ASSERT_EQ(copy.bge[2].c, cL);
    if (mode == 3) {
      ASSERT_EQ(copy.bge[3].c, cL);
    }
    auto flux = [](const TZWData& d, int r) { return d.bge[r].c * d.bge[r].uEff / d.conductivity; };
    double mMax = 0;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) mMax = std::max(mMax, std::fabs(x.m[r][c]));
    for (int c = 0; c < n; ++c) {
      const double h = 1e-4 * copy.bge[c].c;
      TZWData up = copy, down = copy;
      up.bge[c].c += h;
      down.bge[c].c -= h;
      ASSERT_EQ(CalculateDocumentResults(up, false), 1);
      ASSERT_EQ(CalculateDocumentResults(down, false), 1);
      const double dK = (up.conductivity - down.conductivity) / (2 * h);
      // Central differences: O(h^2) truncation, O(eps/h) rounding.
      EXPECT_LT(RelativeError(x.kInc[c], dK), 1e-6) << "K" << c + 1;
      for (int r = 0; r < n; ++r) {
        const double dM = copy.conductivity * (flux(up, r) - flux(down, r)) / (2 * h) * 1e-9;
        EXPECT_LT(std::fabs(x.m[r][c] - dM), 1e-6 * mMax) << "M" << r + 1 << c + 1;
      }
    }

    const double s = -1, zAbs = 2, ux = uxIn * 1e-9, uL = kLigandU * 1e-9;
    const double f = kx * cL / (1 + kx * cL);
    const double ueffA = s * ux * f, ueffL = s * uL, k0 = p.document.conductivity;
    EXPECT_EQ(x.kappa0, k0);
    const double H = kF * zAbs * f * (ux - uL);
    Eigen::VectorXd r(n);
    r(0) = -(p.document.bge[0].uEff * 1e-9 * p.document.bge[0].c / k0) * H;
    r(1) = -(p.document.bge[1].uEff * 1e-9 * p.document.bge[1].c / k0) * H;
    r(2) = -(ueffL * cL / k0) * H + cL * s * (ux - uL) * kx * (1 - f);
    if (n == 4) r(3) = -(p.document.bge[3].uEff * 1e-9 * cL / k0) * H;
    Eigen::MatrixXd A(n, n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) A(i, j) = (i == j ? ueffA : 0.0) - x.m[i][j];
    const Eigen::VectorXd a = A.fullPivLu().solve(r);
    // Cramer's rule against pivoted LU on a matrix of condition below 1e3 or so.
    double aMax = a.cwiseAbs().maxCoeff();
    for (int j = 0; j < n; ++j) EXPECT_LT(std::fabs(x.slopes[j] - a(j)), 1e-10 * aMax) << j;
    auto K = [&](int j) { return x.kInc[j]; };
    const double g3 = s * kx * (1 - f) * (1 - f) * ux - (ueffA / k0) * K(2);
    const double g0 = -(ueffA / k0) * kF * zAbs * f * (ux - uL) - ueffA * kx * (1 - f) * (1 - f);
    double bracket = -(ueffA / k0) * (K(0) * a(0) + K(1) * a(1)) + g3 * a(2) + g0;
    if (n == 4) bracket += -(ueffA / k0) * K(3) * a(3);
    EXPECT_LT(RelativeError(x.sEmd, 2 * bracket), 1e-9);
    EXPECT_LT(RelativeError(x.ueffL, ueffL), 4 * kEps);
  }
}

// Sodium acetate (pH 4.8) with a divalent ligand and its counterion, both at cL: past
// cL ~ 8 mM the ligand uses up the buffer, the pH falls and an anionic system zone speeds up
// from -17 to -4 (1e-9 m2/(V s)), passing ueffA ~ -8.58 near cL = 9.0 mM (8.84 mM with the
// ionic-strength correction, whose derivatives M leaves out).
TZWData AcetateLigandDocument(bool correction) {
  return MakeDocument({Bge("Acetic acid", 20, buffers::Acetate()),
                       Bge("Sodium", 10, {{1, 16.0, 51.9}}), Bge("Ligand", 2, StrongAnion(-2, 30)),
                       Bge("Counterion", 2, buffers::Sodium())},
                      {}, correction);
}

// det(ueffA I - M) = prod(ueffA - lambda_k), from Eigen's eigenvalues of the computation's M.
double CharacteristicAtUeffA(const TComplexation& x, double* nearest) {
  Eigen::Matrix4d M;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) M(r, c) = x.m[r][c];
  const Eigen::Vector4cd lambda = Eigen::EigenSolver<Eigen::Matrix4d>(M).eigenvalues();
  std::complex<double> det = 1;
  double gap = std::numeric_limits<double>::infinity();
  for (int k = 0; k < 4; ++k) {
    det *= x.ueffA - lambda(k);
    if (std::abs(x.ueffA - lambda(k)) < gap) {
      gap = std::abs(x.ueffA - lambda(k));
      *nearest = lambda(k).real();
    }
  }
  EXPECT_LT(std::fabs(det.imag()), 1e-6 * std::fabs(det.real()) + 1e-60);
  return det.real();
}

// The sharp peak of S in mode 3 is a simple pole of the closed form: a system eigenmobility
// of the copy meets ueffA, det(ueffA I - M) changes sign once, S changes sign through it
// with S (cL - cL*) tending to one residue from both sides, and away from it S agrees with M
// and K by finite differences of the copy solved by Eigen.
TEST(ComplexationLigandModes, PeakOfSIsThePoleWhereASystemZoneMeetsTheAnalyte) {
  struct TCase {
    bool correction;
    double lo, hi;  // a bracket of the pole found by a scan
  } cases[] = {{false, 8.95, 9.05}, {true, 8.80, 8.85}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "correction " << c.correction);
    TPrepared p(AcetateLigandDocument(c.correction));
    double nearest = 0;
    // One sign change of the determinant over a scan with the plot's step of 0.05 mM.
    int changes = 0;
    double previous = 0;
    for (double cL = 8.0; cL <= 10.0 + 1e-9; cL += 0.05) {
      ASSERT_EQ(p.At(cL), TComplexationStatus::ok);
      const double det = CharacteristicAtUeffA(p.computation, &nearest);
      if (previous != 0 && (det > 0) != (previous > 0)) {
        ++changes;
        EXPECT_GT(cL, c.lo);
        EXPECT_LT(cL, c.hi + 0.05);
      }
      previous = det;
    }
    EXPECT_EQ(changes, 1);

    // Bisection on the sign of the determinant.
    double lo = c.lo, hi = c.hi;
    ASSERT_EQ(p.At(lo), TComplexationStatus::ok);
    const bool loPositive = CharacteristicAtUeffA(p.computation, &nearest) > 0;
    ASSERT_EQ(p.At(hi), TComplexationStatus::ok);
    ASSERT_NE(CharacteristicAtUeffA(p.computation, &nearest) > 0, loPositive);
    for (int i = 0; i < 40; ++i) {
      const double mid = 0.5 * (lo + hi);
      ASSERT_EQ(p.At(mid), TComplexationStatus::ok);
      ((CharacteristicAtUeffA(p.computation, &nearest) > 0) == loPositive ? lo : hi) = mid;
    }
    const double pole = 0.5 * (lo + hi);
    ASSERT_EQ(p.At(pole), TComplexationStatus::ok);
    CharacteristicAtUeffA(p.computation, &nearest);
    // The eigenmobility moves ~10 (1e-9 m2/(V s)) per mM, the bracket is 1e-13 mM wide.
    EXPECT_LT(std::fabs(nearest - p.computation.ueffA), 1e-6 * std::fabs(p.computation.ueffA));

    // A simple pole S = R/(cL - cL*) + B + O(cL - cL*): the symmetric estimate of R at
    // 1e-3 and 1e-4 mM differs by O(1e-6), the one-sided ones by B d.
    auto residue = [&](double d) {
      EXPECT_EQ(p.At(pole + d), TComplexationStatus::ok);
      const double above = p.computation.sEmd;
      EXPECT_EQ(p.At(pole - d), TComplexationStatus::ok);
      return 0.5 * d * (above - p.computation.sEmd);
    };
    const double r3 = residue(1e-3), r4 = residue(1e-4);
    EXPECT_LT(RelativeError(r3, r4), 1e-5);
    ASSERT_EQ(p.At(pole - 1e-4), TComplexationStatus::ok);
    const double below = p.computation.sEmd;
    ASSERT_EQ(p.At(pole + 1e-4), TComplexationStatus::ok);
    EXPECT_LT(below * p.computation.sEmd, 0.0);
    EXPECT_GT(std::fabs(below), 100 * 1e-9);

    if (c.correction) continue;  // the differences would carry the correction's derivatives
    for (double cL : {pole - 0.05, pole + 0.05, 8.0, 9.6}) {
      SCOPED_TRACE(cL);
      ASSERT_EQ(p.At(cL), TComplexationStatus::ok);
      const TComplexation& x = p.computation;
      const TZWData copy = x.workDocument;
      auto flux = [](const TZWData& d, int r) {
        return d.bge[r].c * d.bge[r].uEff / d.conductivity;
      };
      Eigen::Matrix4d M;
      Eigen::Vector4d K;
      for (int col = 0; col < 4; ++col) {
        const double h = 1e-5 * copy.bge[col].c;
        TZWData up = copy, down = copy;
        up.bge[col].c += h;
        down.bge[col].c -= h;
        ASSERT_EQ(CalculateDocumentResults(up, false), 1);
        ASSERT_EQ(CalculateDocumentResults(down, false), 1);
        K(col) = (up.conductivity - down.conductivity) / (2 * h);
        for (int r = 0; r < 4; ++r)
          M(r, col) = copy.conductivity * (flux(up, r) - flux(down, r)) / (2 * h) * 1e-9;
      }
      const double s = -1, zAbs = 2, kx = 4.037, ux = 8.82e-9, uL = kLigandU * 1e-9;
      const double f = kx * cL / (1 + kx * cL);
      const double ueffA = s * ux * f, k0 = p.document.conductivity;
      const double H = kF * zAbs * f * (ux - uL);
      const TZWData& d = p.document;
      const Eigen::Vector4d r(-(d.bge[0].uEff * 1e-9 * d.bge[0].c / k0) * H,
                              -(d.bge[1].uEff * 1e-9 * d.bge[1].c / k0) * H,
                              -(s * uL * cL / k0) * H + cL * s * (ux - uL) * kx * (1 - f),
                              -(d.bge[3].uEff * 1e-9 * cL / k0) * H);
      const Eigen::Vector4d a =
          (ueffA * Eigen::Matrix4d::Identity() - M).fullPivLu().solve(r);
      const double g3 = s * kx * (1 - f) * (1 - f) * ux - (ueffA / k0) * K(2);
      const double g0 =
          -(ueffA / k0) * kF * zAbs * f * (ux - uL) - ueffA * kx * (1 - f) * (1 - f);
      const double S =
          2 * (-(ueffA / k0) * (K(0) * a(0) + K(1) * a(1) + K(3) * a(3)) + g3 * a(2) + g0);
      // Differences good to ~1e-8, amplified 0.05 mM from the pole by ~1e2.
      EXPECT_LT(RelativeError(x.sEmd, S), 1e-5);
    }
  }
}

// cL = 0 in mode 2: no complex, ueffA = 0 and Sx infinite.
TEST(ComplexationLigandModes, ZeroLigandGivesInfiniteSx) {
  TPrepared p(LigandDocument(2, true), 4.037, 8.82);
  ASSERT_EQ(p.At(0), TComplexationStatus::ok);
  EXPECT_EQ(p.computation.ueffA, 0.0);
  EXPECT_TRUE(p.computation.sxInfinite);
  EXPECT_EQ(p.computation.sx, 0.0);
}

// Records the mode that the ionic-strength correction reads.
class TModeRecorder : public TComplexationCalcSettings {
 public:
  using TComplexationCalcSettings::TComplexationCalcSettings;
  int ComplexationMode() const override {
    const int mode = TComplexationCalcSettings::ComplexationMode();
    seen.push_back(mode);
    return mode;
  }
  mutable std::vector<int> seen;
};

// While the copy is calculated the correction sees the mode; without cbISL the ligand keeps
// its tabulated mobility, with it the ligand's mobility is corrected; afterwards the mode is 0,
// also when the recalculation raises.
TEST(ComplexationLigandModes, LigandRuleHoldsOnlyDuringTheComputation) {
  for (bool isL : {false, true}) {
    SCOPED_TRACE(isL);
    TComplexation x;
    TModeRecorder settings(x);
    SetCalcSettings(&settings);
    TZWData doc = LigandDocument(2, true);
    ASSERT_EQ(CalculateDocument(doc, true), 1);
    x.mode = 2;
    x.isCorrectionL = isL;
    ASSERT_EQ(x.Prepare(doc), TComplexationStatus::ok);
    settings.seen.clear();
    x.cL = 5;
    ASSERT_EQ(x.Calculate(), TComplexationStatus::ok);
    ASSERT_FALSE(settings.seen.empty());
    for (int mode : settings.seen) EXPECT_EQ(mode, 2);
    EXPECT_EQ(x.computingMode, 0);
    const double u = std::fabs(x.workDocument.bge[2].uEff);
    if (isL) {
      EXPECT_LT(u, kLigandU * (1 - 1e-3));  // corrected at an ionic strength of ~25 mM
      EXPECT_EQ(x.uL, u * 1e-9);
    } else {
      EXPECT_LT(RelativeError(u, kLigandU), 1e-11);
      EXPECT_EQ(x.uL, kLigandU * 1e-9);
    }

    // A copy whose activity loop does not converge.
    x.workDocument.bge[0] = Bge("A", 10000, {{-3, -3.0, 60.0}, {-2, -4.0, 50.0}, {-1, -5.0, 40.0}});
    x.workDocument.bge[1] = Bge("Na", 30000, buffers::Sodium());
    EXPECT_THROW(x.Calculate(), TZWError);
    EXPECT_EQ(x.computingMode, 0);
    EXPECT_FALSE(x.resultValid);
    SetCalcSettings(nullptr);
  }
}

// The copy's recalculation skips the synthesis; every result the window reads is the same
// bit for bit as that of the full calculation.
TEST(ComplexationLigandModes, RecalculationWithoutTraceKeepsEveryResult) {
  TPrepared p(LigandDocument(3, true), 4.037, 8.82, true);
  ASSERT_EQ(p.At(4), TComplexationStatus::ok);
  const TZWData fast = p.computation.workDocument;
  TZWData full = fast;
  ASSERT_EQ(CalculateDocument(full, true), 1);
  const TCalcResults& fullResults = p.settings.Results();
  EXPECT_TRUE(fast.electropherogram.points.empty());
  EXPECT_FALSE(full.electropherogram.points.empty());
  EXPECT_EQ(fast.pH, full.pH);
  EXPECT_EQ(fast.conductivity, full.conductivity);
  EXPECT_EQ(fast.ionicStrength, full.ionicStrength);
  EXPECT_EQ(fast.bufferCapacity, full.bufferCapacity);
  EXPECT_EQ(fast.eigenmobilities, full.eigenmobilities);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(fast.bge[k].uEff, full.bge[k].uEff);
  // The computation keeps M (scaled to SI once) and the diagonal K of its own results.
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(p.computation.m[r][c], fullResults.systemMatrix[r + 1][c + 1] * 1e-9);
    EXPECT_EQ(p.computation.kInc[r], fullResults.conductivityIncrements[r + 1][r + 1]);
  }
}

TEST(ComplexationPlot, StepsGiveStepsPlusOnePointsFromLoToHi) {
  TPrepared p(Mode1Document(true, true));
  std::vector<TComplexationPoint> points;
  TCountingRunControl control;
  ASSERT_EQ(PlotComplexation(p.computation, 0, 10, 200, control,
                             [&](const TComplexationPoint& pt) { points.push_back(pt); }),
            TComplexationStatus::ok);
  ASSERT_EQ(points.size(), 201u);
  EXPECT_EQ(control.points, 201);
  EXPECT_EQ(control.lastFraction, 1.0);
  EXPECT_EQ(points.front().cL, 0.0);
  EXPECT_LT(std::fabs(points.back().cL - 10), 16 * kEps);
  for (std::size_t i : {std::size_t{1}, std::size_t{77}, std::size_t{200}}) {
    SCOPED_TRACE(i);
    EXPECT_LT(std::fabs(points[i].cL - 0.05 * static_cast<double>(i)), 16 * kEps);
    TPrepared single(Mode1Document(true, true));
    ASSERT_EQ(single.At(points[i].cL), TComplexationStatus::ok);
    EXPECT_EQ(points[i].s, single.computation.sEmd * 1e9);
    EXPECT_EQ(points[i].sx, single.computation.sx);
  }

  const std::string text = ComplexationExportText(points);
  std::istringstream lines(text);
  std::vector<std::string> all;
  for (std::string line; std::getline(lines, line);) all.push_back(line);
  ASSERT_EQ(all.size(), 202u);
  EXPECT_EQ(all[0], "cL (mM)\tS(EMD,A)\tSx");
  EXPECT_EQ(all[1].substr(0, 2), "0\t");
  EXPECT_EQ(all[201].substr(0, 3), "10\t");
}

TEST(ComplexationPlot, StopsWhenAskedAndKeepsThePointsSoFar) {
  for (int64_t stopAt : {1, 7, 150}) {
    SCOPED_TRACE(stopAt);
    TPrepared p(LigandDocument(2, true));
    int added = 0;
    TCountingRunControl control(stopAt);
    ASSERT_EQ(PlotComplexation(p.computation, 1e-6, 10, 200, control,
                               [&](const TComplexationPoint&) { ++added; }),
              TComplexationStatus::ok);
    EXPECT_EQ(added, stopAt);
    EXPECT_EQ(p.computation.computingMode, 0);
  }
}

TEST(ComplexationPlot, RefusesFewerThanOneStepAndEndsAtASingularStep) {
  for (int steps : {0, -1, -2147483647 - 1}) {
    SCOPED_TRACE(steps);
    TComplexation x = HandMadeMode1(25e-9, 30e-9);
    TCountingRunControl control;
    int added = 0;
    EXPECT_EQ(PlotComplexation(x, 0, 10, steps, control,
                               [&](const TComplexationPoint&) { ++added; }),
              TComplexationStatus::badSteps);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(control.points, 0);
  }
  // cL = -1, -0.5, 0, 0.5, 1: at 0, ueffA = uA = M11. (At cL = -2, 1 + Kx cL = 0: no finite
  // result.)
  TComplexation x = HandMadeMode1(25e-9, 25e-9);
  TCountingRunControl control;
  std::vector<double> cLs;
  EXPECT_EQ(PlotComplexation(x, -1, 1, 4, control,
                             [&](const TComplexationPoint& pt) { cLs.push_back(pt.cL); }),
            TComplexationStatus::singular);
  EXPECT_EQ(cLs, (std::vector<double>{-1, -0.5}));
  EXPECT_EQ(x.cL, 0.0);
  TComplexation pole = HandMadeMode1(25e-9, 25e-9);
  EXPECT_EQ(PlotComplexation(pole, -2, 2, 4, control, nullptr), TComplexationStatus::notFinite);
  EXPECT_EQ(pole.cL, -2.0);
}

}  // namespace

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Kx < 0 and inputs that are not finite are refused before anything, naming the field; inputs
// whose result is not finite (Kx cL overflowing) are refused after the computation, naming the
// inputs; neither is a valid result.
TEST(ComplexationInputs, RefusedInputsAndNonFiniteResultsNameTheField) {
  struct TCase {
    const char* name;
    double kx, ux, cL;
    TComplexationStatus status;
    std::string field;  // the message starts with it
  } cases[] = {
      {"valid", 0.5, 0, 1, TComplexationStatus::ok, ""},
      {"Kx = 0", 0, 0, 1, TComplexationStatus::ok, ""},
      {"negative Kx", -1, 0, 1, TComplexationStatus::badInput, "Kx (mM-1)"},
      {"negative zero Kx", -0.0, 0, 1, TComplexationStatus::ok, ""},
      {"Kx NaN", kNaN, 0, 1, TComplexationStatus::badInput, "Kx (mM-1)"},
      {"Kx infinite", kInf, 0, 1, TComplexationStatus::badInput, "Kx (mM-1)"},
      {"ux infinite", 0.5, kInf, 1, TComplexationStatus::badInput, "ux (1e-9 m2/V/s)"},
      {"cL NaN", 0.5, 0, kNaN, TComplexationStatus::badInput, "cL (mM)"},
      {"Kx cL overflows", 1e308, 0, 10, TComplexationStatus::notFinite, "ueffA"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TComplexation x = HandMadeMode1(25e-9, 30e-9);
    x.cL = 2;
    ASSERT_EQ(x.Calculate(), TComplexationStatus::ok);
    const double previous = x.sEmd;
    x.kx = c.kx;
    x.ux = c.ux;
    x.cL = c.cL;
    EXPECT_EQ(x.Calculate(), c.status);
    EXPECT_EQ(x.resultValid, c.status == TComplexationStatus::ok);
    if (c.status == TComplexationStatus::ok) continue;
    EXPECT_EQ(x.fault.rfind(c.field, 0), 0u) << x.fault;
    if (c.status == TComplexationStatus::badInput) {
      EXPECT_EQ(x.sEmd, previous);
    }
  }
}

// In modes 2 and 3 a refused Kx does not recalculate the copy.
TEST(ComplexationInputs, ANegativeKxLeavesTheCopyAlone) {
  for (int mode : {2, 3}) {
    SCOPED_TRACE(mode);
    TPrepared p(LigandDocument(mode, true), -1);
    const std::string before = FloatToStr(p.computation.workDocument.bge[2].c);
    EXPECT_EQ(p.At(4), TComplexationStatus::badInput);
    EXPECT_EQ(p.computation.fault.rfind("Kx (mM-1)", 0), 0u);
    EXPECT_EQ(FloatToStr(p.computation.workDocument.bge[2].c), before);
    EXPECT_TRUE(p.computation.workDocument.eigenmobilities == p.document.eigenmobilities);
  }
}

// A plot is refused before its first step for a refused Kx or ux or a range that is not
// finite; a negative range is computed as before.
TEST(ComplexationInputs, APlotRefusesItsInputsBeforeTheFirstStep) {
  struct TCase {
    const char* name;
    double kx, lo, hi;
    std::string field;
  } cases[] = {
      {"negative Kx", -0.5, 0, 10, "Kx (mM-1)"},
      {"lo NaN", 0.5, kNaN, 10, "cL Range (mM)"},
      {"hi infinite", 0.5, 0, kInf, "cL Range (mM)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TComplexation x = HandMadeMode1(25e-9, 30e-9);
    x.kx = c.kx;
    x.cL = kNaN;  // the range stands in for cL
    TCountingRunControl control;
    int added = 0;
    EXPECT_EQ(PlotComplexation(x, c.lo, c.hi, 4, control,
                               [&](const TComplexationPoint&) { ++added; }),
              TComplexationStatus::badInput);
    EXPECT_EQ(x.fault.rfind(c.field, 0), 0u) << x.fault;
    EXPECT_EQ(added, 0);
    EXPECT_EQ(control.points, 0);
  }
}

}  // namespace
