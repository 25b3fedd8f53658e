#include "analysis/complexation.h"

#include <cmath>
#include <cstdlib>

#include "engine/calculate_document.h"
#include "engine/equilibrium.h"
#include "engine/own_results.h"
#include "numerics/format.h"

namespace {

constexpr double kSI = 1e-9;  // 1e-9 m2/(V s) -> m2/(V s)

using TSquare = std::array<std::array<double, 4>, 4>;

// Sets the computing mode for the lifetime of the object, so that an exception of the
// recalculation cannot leave the ionic-strength correction in the ligand rule.
class TComputingModeGuard {
 public:
  TComputingModeGuard(uint8_t& target, int mode) : target_(target) {
    target_ = static_cast<uint8_t>(mode);
  }
  ~TComputingModeGuard() { target_ = 0; }
  TComputingModeGuard(const TComputingModeGuard&) = delete;
  TComputingModeGuard& operator=(const TComputingModeGuard&) = delete;

 private:
  uint8_t& target_;
};

int SignOf(int32_t z) { return z > 0 ? 1 : (z < 0 ? -1 : 0); }

// Laplace expansion along the first row (n <= 4): the determinants of Cramer's rule, exact
// zero only for an exactly singular matrix.
double Determinant(const TSquare& a, int n) {
  if (n == 1) return a[0][0];
  if (n == 2) return a[0][0] * a[1][1] - a[0][1] * a[1][0];
  double det = 0;
  double sign = 1;
  for (int col = 0; col < n; ++col) {
    TSquare minor{};
    for (int r = 1; r < n; ++r)
      for (int c = 0, k = 0; c < n; ++c)
        if (c != col) minor[r - 1][k++] = a[r][c];
    det += sign * a[0][col] * Determinant(minor, n - 1);
    sign = -sign;
  }
  return det;
}

// x solves a x = rhs by Cramer's rule; false (x untouched) for det(a) = 0.
bool SolveCramer(const TSquare& a, const std::array<double, 4>& rhs, int n,
                 std::array<double, 4>& x) {
  const double det = Determinant(a, n);
  if (det == 0) return false;
  for (int j = 0; j < n; ++j) {
    TSquare replaced = a;
    for (int r = 0; r < n; ++r) replaced[r][j] = rhs[r];
    x[j] = Determinant(replaced, n) / det;
  }
  return true;
}

bool Square(const TMatrix& a, int n) { return a.nrows == n && a.ncols == n; }

// The tabulated mobility of charge z, or |uEff| with the IS box; in m2/(V s).
double StrongMobility(const TConstituent& k, double uEff, int32_t z, bool useEffective) {
  return (useEffective ? std::fabs(uEff) : k.UOf(z)) * kSI;
}

}  // namespace

TComplexationSetup DetectComplexationMode(const TZWData& document, bool resultsValid) {
  TComplexationSetup setup;
  if (!resultsValid) {
    setup.warning = "Please Calculate input in the main window.";
    return setup;
  }
  const int32_t nBGE = document.bge.Count();
  const int32_t nA = document.analytes.Count();
  if (nBGE == 2 && nA == 1) {
    const TConstituentA& a = document.analytes[0];
    if (a.nNeg > 0 && a.nPos > 0) {
      setup.warning =
          "Analyte cannot have both maximum charge numbers nonzero (n < 0 and p > 0).";
      return setup;
    }
    setup.mode = 1;
    setup.z = a.nPos - a.nNeg;
  } else if ((nBGE == 3 || nBGE == 4) && nA == 0) {
    const TConstituentB& l = document.bge[2];
    if (l.nNeg > 0 && l.nPos > 0) {
      setup.warning =
          "Ligand (3rd constituent) cannot have both maximum charge numbers nonzero (n < 0 and "
          "p > 0).";
      return setup;
    }
    setup.mode = nBGE == 3 ? 2 : 3;
    setup.z = l.nPos - l.nNeg;
  } else {
    setup.warning = "Incorrect BGE or Analyte setup in the main window.";
  }
  return setup;
}

TComplexationStatus TComplexation::Prepare(const TZWData& document) {
  // A document of another arrangement than the detected one has none of the mode's inputs.
  if (mode < 1 || mode > 3 || DetectComplexationMode(document, true).mode != mode)
    return TComplexationStatus::noMode;
  kappa0 = document.conductivity;
  for (int j = 0; j < 2; ++j) {
    cBGE[j] = document.bge[j].c;
    uBGE[j] = document.bge[j].uEff * kSI;
  }
  if (mode == 1) {
    const TConstituentA& a = document.analytes[0];
    zA = a.nPos - a.nNeg;
    uA = StrongMobility(a, a.uEff, zA, isCorrectionL);
    const TCalcResults& results = CalcSettings().Results();
    // The matrices must be those of this document (BGE 1, BGE 2, analyte).
    if (!Square(results.systemMatrix, 3) || !Square(results.conductivityIncrements, 3))
      return TComplexationStatus::resultsMissing;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) m[r][c] = results.systemMatrix[r + 1][c + 1] * kSI;
    for (int j = 0; j < 3; ++j) kInc[j] = results.conductivityIncrements[j + 1][j + 1];
    return TComplexationStatus::ok;
  }
  const TConstituentB& l = document.bge[2];
  zL = l.nPos - l.nNeg;
  if (mode == 3) uBGE[2] = document.bge[3].uEff * kSI;
  workDocument = document;
  return TComplexationStatus::ok;
}

std::string TComplexation::InputFault() const {
  if (!(kx >= 0) || !std::isfinite(kx))
    return "Kx (mM-1) must be a finite number, not negative (Kx = " + FloatToStr(kx) + ").";
  if (!std::isfinite(ux))
    return "ux (1e-9 m2/V/s) must be a finite number (ux = " + FloatToStr(ux * 1e9) + ").";
  if (!std::isfinite(cL)) return "cL (mM) must be a finite number (cL = " + FloatToStr(cL) + ").";
  return "";
}

TComplexationStatus TComplexation::Calculate() {
  resultValid = false;
  if (mode < 1 || mode > 3) return TComplexationStatus::noMode;
  fault = InputFault();
  if (!fault.empty()) return TComplexationStatus::badInput;
  const TComputingModeGuard guard(computingMode, mode);
  const TComplexationStatus status = mode == 1 ? CalculateMode1() : CalculateLigandMode();
  if (status != TComplexationStatus::ok) return status;
  SetSx();
  // Inputs at the edge of the range (Kx cL overflowing, a huge ux) give inf or NaN, which
  // the labels and the plot would show as results.
  // The slopes beyond the mode's size are 0.
  const struct {
    double value;
    const char* name;
  } results[] = {{ueffA, "ueffA"}, {ueffL, "ueffL"}, {sEmd, "S(EMD,A)"}, {sx, "Sx"},
                 {slopes[0], "a1"},  {slopes[1], "a2"},  {slopes[2], "a3"},
                 {slopes[3], "a4"}};
  for (const auto& r : results)
    if (!std::isfinite(r.value)) {
      fault = std::string(r.name) + " is not a finite number for Kx (mM-1) = " + FloatToStr(kx) +
              ", ux (1e-9 m2/V/s) = " + FloatToStr(ux * 1e9) + " and cL (mM) = " +
              FloatToStr(cL) + ": change these inputs.";
      return TComplexationStatus::notFinite;
    }
  resultValid = true;
  return status;
}

TComplexationStatus TComplexation::CalculateMode1() {
  const double F = kFaraday;
  const double f = kx * cL / (1 + kx * cL);
  const double s = SignOf(zA);
  const double k0 = kappa0;
  ueffA = s * ((1 - f) * uA + f * ux);
  ueffL = 0;
  const double delta = ueffA - s * uA;
  const double p1 = m[0][2] - F * cBGE[0] * uBGE[0] * zA * delta / k0;
  const double p2 = m[1][2] - F * cBGE[1] * uBGE[1] * zA * delta / k0;
  TSquare a{};
  a[0][0] = ueffA - m[0][0];
  a[0][1] = -m[0][1];
  a[1][0] = -m[1][0];
  a[1][1] = ueffA - m[1][1];
  std::array<double, 4> x{};
  if (!SolveCramer(a, {p1, p2, 0, 0}, 2, x)) return TComplexationStatus::singular;
  slopes = {x[0], x[1], 0, 0};
  a3Undefined = ueffA == 0;
  slopes[2] = a3Undefined ? 0.0 : s * ux * f / ueffA;
  const double X = s * kx * (1 - f) * (1 - f) * (ux - uA);
  sEmd = 2 * (-(ueffA / k0) * (kInc[0] * slopes[0] + kInc[1] * slopes[1]) -
              delta * F * zA * ueffA / k0 - f * X - (ueffA / k0) * kInc[2] + X * slopes[2]);
  return TComplexationStatus::ok;
}

TComplexationStatus TComplexation::CalculateLigandMode() {
  const int n = mode == 2 ? 3 : 4;
  workDocument.bge[2].c = cL;
  if (mode == 3) workDocument.bge[3].c = cL;
  cBGE[2] = cL;
  a3Undefined = false;
  // Nobody reads the copy's electropherogram: the synthesis is skipped. The copy's results go
  // into a block of their own: the main results stay the document's.
  TOwnResultsScope own;
  if (CalculateDocumentResults(workDocument, true) == 0)
    return TComplexationStatus::calculationFailed;
  const TCalcResults& results = own.Results();
  if (!Square(results.systemMatrix, n) || !Square(results.conductivityIncrements, n))
    return TComplexationStatus::resultsMissing;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) m[r][c] = results.systemMatrix[r + 1][c + 1] * kSI;
  for (int j = 0; j < n; ++j) kInc[j] = results.conductivityIncrements[j + 1][j + 1];
  const TConstituentB& l = workDocument.bge[2];
  uL = StrongMobility(l, l.uEff, zL, isCorrectionL);

  const double F = kFaraday;
  const double f = kx * cL / (1 + kx * cL);
  const double s = SignOf(zL);
  const double k0 = kappa0;
  const double absZ = std::abs(zL);
  ueffA = s * ux * f;
  ueffL = s * uL;
  const double H = F * absZ * f * (ux - uL);
  std::array<double, 4> r{};
  r[0] = -(uBGE[0] * cBGE[0] / k0) * H;
  r[1] = -(uBGE[1] * cBGE[1] / k0) * H;
  r[2] = -(ueffL * cL / k0) * H + cL * s * (ux - uL) * kx * (1 - f);
  if (n == 4) r[3] = -(uBGE[2] * cBGE[2] / k0) * H;
  TSquare a{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = (i == j ? ueffA : 0.0) - m[i][j];
  // det(ueffA I - M) is the characteristic polynomial of M at ueffA: it passes through zero
  // wherever a system eigenmobility of the copy crosses ueffA as cL moves (the analyte zone
  // comigrating with a system zone), and the slopes and S then have a true simple pole. In
  // mode 3 a ligand that exhausts the buffer shifts the pH and sweeps a system zone past
  // ueffA; only an exact zero is refused, the plot shows the pole as a sharp spike.
  std::array<double, 4> x{};
  if (!SolveCramer(a, r, n, x)) return TComplexationStatus::singular;
  slopes = x;
  const double g3 = s * kx * (1 - f) * (1 - f) * ux - (ueffA / k0) * kInc[2];
  const double g0 =
      -(ueffA / k0) * F * absZ * f * (ux - uL) - ueffA * kx * (1 - f) * (1 - f);
  double bracket = -(ueffA / k0) * (kInc[0] * slopes[0] + kInc[1] * slopes[1]) +
                   g3 * slopes[2] + g0;
  if (n == 4) bracket += -(ueffA / k0) * kInc[3] * slopes[3];
  sEmd = 2 * bracket;
  return TComplexationStatus::ok;
}

void TComplexation::SetSx() {
  sxInfinite = ueffA == 0;
  sx = sxInfinite ? 0.0 : sEmd * 1000 * kappa0 / ueffA * 0.5;
}

TComplexationStatus PlotComplexation(
    TComplexation& computation, double lo, double hi, int steps, TRunControl& control,
    const std::function<void(const TComplexationPoint&)>& onPoint) {
  // (hi - lo)/(N - 1) has no value for N = 1.
  if (steps < 1) return TComplexationStatus::badSteps;
  computation.fault = ComplexationPlotFault(computation, lo, hi);
  if (!computation.fault.empty()) return TComplexationStatus::badInput;
  const int64_t n = static_cast<int64_t>(steps) + 1;
  const double width = (hi - lo) / static_cast<double>(n - 1);
  for (int64_t i = 1; i <= n; ++i) {
    computation.cL = lo + width * static_cast<double>(i - 1);
    const TComplexationStatus status = computation.Calculate();
    if (status != TComplexationStatus::ok) return status;
    if (onPoint) onPoint({computation.cL, computation.sEmd * 1e9, computation.sx});
    if (control.AfterPoint(static_cast<double>(i) / static_cast<double>(n))) break;
  }
  return TComplexationStatus::ok;
}

std::string ComplexationPlotFault(const TComplexation& computation, double lo, double hi) {
  // The range stands in for cL.
  TComplexation inputs;
  inputs.kx = computation.kx;
  inputs.ux = computation.ux;
  const std::string fault = inputs.InputFault();
  if (!fault.empty()) return fault;
  if (!std::isfinite(lo) || !std::isfinite(hi))
    return "cL Range (mM) must be finite numbers (" + FloatToStr(lo) + " - " + FloatToStr(hi) +
           ").";
  return "";
}

std::string ComplexationExportText(const std::vector<TComplexationPoint>& points) {
  std::string text = "cL (mM)\tS(EMD,A)\tSx";
  for (const TComplexationPoint& p : points)
    text += "\n" + FloatToStr(p.cL) + "\t" + FloatToStr(p.s) + "\t" + FloatToStr(p.sx);
  return text;
}

std::string SingularMessage(double cL) {
  return "Singular system: no result for cL = " + FloatToStr(cL) + ".";
}
