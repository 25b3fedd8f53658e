#pragma once
// Electromigration dispersion of an analyte A that forms a 1:1 complex with a ligand L
// (constant Kx in 1/mM, complex mobility ux), in three arrangements of the document:
//   mode 1: 2 BGE constituents and one strong analyte A; L is neutral and no constituent,
//           only its concentration cL enters;
//   mode 2: 3 BGE constituents, the 3rd the strong ligand L; A is neutral and no constituent;
//   mode 3: as mode 2 with a 4th BGE constituent, L's counterion, at concentration cL.
// For one cL it gives ueffA and ueffL, the amplitude slopes a of the constituents in the
// analyte zone ((ueffA I - M) a = r, solved by Cramer's rule), S(EMD,A), the slope of the
// analyte zone's mobility on the analyte concentration, and Sx = 0.5 S 1000 kappa0 / ueffA.
// Mode 1 uses the calculation results of the document as they stand; modes 2 and 3 calculate
// a copy of the document with cL for the ligand at every computation (verbose), into a
// results block of their own: the main calculation results stay the document's.
//
// Units inside: mobilities m2/(V s) (the document's 1e-9 values scaled once, here), M in
// m2/(V s), concentrations mM, conductivities S/m, K_j in S/m per mM.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/run_control.h"
#include "engine/settings.h"
#include "model/document.h"

// The arrangement of the document, or mode 0 with the warning that explains why none fits.
struct TComplexationSetup {
  int mode = 0;
  int32_t z = 0;  // the charge of the strong constituent (A in mode 1, L in modes 2 and 3)
  std::string warning;
};
TComplexationSetup DetectComplexationMode(const TZWData& document, bool resultsValid);

// What a preparation or a computation came to.
enum class TComplexationStatus {
  ok,
  noMode,            // no arrangement detected: nothing computed
  resultsMissing,    // the calculation results are not those of the mode's N constituents
  calculationFailed, // the recalculation of the copy reported failure (its message was shown)
  singular,          // det(ueffA I - M) = 0 (mode 1: of the 2 x 2 BGE block): no result
  badSteps,          // a plot of fewer than 1 step
  badInput,          // Kx, ux, cL or the plot's range refused before anything (fault names it)
  notFinite,         // a result of the mode is not finite (fault names the inputs)
};

class TComplexation {
 public:
  TComplexation() : workDocument(0, 0) {}

  // ---- inputs ----
  int mode = 0;               // the detected arrangement, 0 for none
  double kx = 4.037;          // Kx, 1/mM
  double ux = 8.82e-9;        // ux, m2/(V s)
  double cL = 0;              // the ligand concentration of the next computation, mM
  bool isCorrectionL = false; // cbISL: take |uEff| instead of the tabulated mobility

  // ---- results (index 0 holds constituent 1 / a1 / K1) ----
  double uL = 0;     // modes 2, 3: |mobility| of the ligand
  double uA = 0;     // mode 1: |mobility| of the analyte
  double sEmd = 0;   // S(EMD,A), m2/(V s mM)
  double sx = 0;     // Sx; 0 when infinite
  double ueffA = 0;
  double ueffL = 0;
  std::array<std::array<double, 4>, 4> m{};  // M of the mode's size
  std::array<double, 4> kInc{};              // K1..K4
  double kappa0 = 0;                         // the document's conductivity
  std::array<double, 3> cBGE{};              // c1, c2, c4 (= cL, mode 3)
  std::array<double, 3> uBGE{};              // u1, u2, u4 of the document
  std::array<double, 4> slopes{};            // a1..a4
  int32_t zL = 0;
  int32_t zA = 0;
  bool resultValid = false;
  bool sxInfinite = false;
  // Mode 1 with ueffA = 0: a3 = s ux f / ueffA has no value and is taken as 0.
  bool a3Undefined = false;
  TZWData workDocument;  // modes 2, 3: the copy that each computation calculates
  // The mode while a computation runs, else 0; the ionic-strength correction reads it
  // (through the settings) to keep the ligand's mobilities uncorrected in modes 2 and 3.
  uint8_t computingMode = 0;
  // The message of the last badInput or notFinite status, naming the field.
  std::string fault;

  // The message that refuses kx, ux or cL (the first that fails), or "" when they pass: Kx
  // finite and not negative, ux and cL finite.
  std::string InputFault() const;

  // Gathers the mode's inputs from `document` (and, in mode 1, from the calculation results).
  TComplexationStatus Prepare(const TZWData& document);
  // The results for cL; on any status but ok resultValid stays false. Refused inputs
  // (badInput) change nothing; a result that is not finite gives notFinite.
  TComplexationStatus Calculate();

 private:
  TComplexationStatus CalculateMode1();
  TComplexationStatus CalculateLigandMode();
  void SetSx();
};

// One step of a plot: cL, S(EMD,A) in 1e-9 m2/(V s mM) and Sx.
struct TComplexationPoint {
  double cL = 0;
  double s = 0;
  double sx = 0;
};

// The plot over cL = lo + (hi - lo)/steps * (i - 1), i = 1..steps + 1: after each computed
// step onPoint(point) and control.AfterPoint(i / (steps + 1)). Ends early when the control
// asks to stop or a step fails (that step adds no point); returns the failing status or ok.
// The computation must be prepared. Fewer than 1 step (badSteps), and inputs or a range that
// ComplexationPlotFault refuses (badInput), are refused before anything.
TComplexationStatus PlotComplexation(TComplexation& computation, double lo, double hi,
                                     int steps, TRunControl& control,
                                     const std::function<void(const TComplexationPoint&)>& onPoint);

// The message that refuses a plot over lo..hi of `computation` (its Kx or ux, or a range that
// is not finite), or "".
std::string ComplexationPlotFault(const TComplexation& computation, double lo, double hi);

// The clipboard text of a plot: "cL (mM)\tS(EMD,A)\tSx", then one line per point, numbers in
// the general format with the regional separator; lines separated by "\n".
std::string ComplexationExportText(const std::vector<TComplexationPoint>& points);

// The message of a singular step.
std::string SingularMessage(double cL);

// Settings for a computation driven without the window (tests, benchmarks): the two
// complexation answers come from `computation`, everything else is the windows' defaults.
class TComplexationCalcSettings : public TDefaultCalcSettings {
 public:
  explicit TComplexationCalcSettings(const TComplexation& computation)
      : computation(computation) {}
  int ComplexationMode() const override { return computation.computingMode; }
  bool ComplexationISCorrection() const override { return computation.isCorrectionL; }

 private:
  const TComplexation& computation;
};
