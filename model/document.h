#pragma once
// The document: one simulated experiment with its run parameters, its BGE constituents and
// analytes, the results of its last calculation, the simulated electropherogram and the chart
// ranges. Copied and assigned by value, every field deeply. The global document is ZWData.
//
// Invariant kept by SetCounts, AddBGE and RemoveBGE, with nBGE = bge.Count():
// eigenmobilities and eigenpeakTimes have nBGE entries, analytes.nBGE = nBGE and every
// analyte's uv has nBGE entries, entry k belonging to BGE constituent k.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/chart_scale.h"
#include "model/constituent_lists.h"
#include "model/electropherogram.h"

class TZWData {
 public:
  // Signals shown in the chart: 0 conductivity, 1 direct UV, 2 + k indirect UV relative to
  // BGE constituent k.
  enum : int32_t { signalConductivity = 0, signalDirectUV = 1, signalIndirectUV = 2 };
  // EOF modes.
  enum : int8_t { eofNone = 0, eofMarkerTimeGiven = 1, eofMobilityGiven = 2 };

  // Every run parameter and result 0, both chart scales 0, correction on, then
  // SetCounts(nBGE, nAnalytes). The defaults of a new document come from Reset.
  explicit TZWData(int32_t nBGE = 0, int32_t nAnalytes = 0);
  virtual ~TZWData() = default;
  TZWData(const TZWData&) = default;
  TZWData& operator=(const TZWData&) = default;
  TZWData(TZWData&&) = default;
  TZWData& operator=(TZWData&&) = default;

  // Inputs.
  int32_t displaySignal = 0;  // at most nBGE + 1; written through SetDisplaySignal
  double totalLength = 0;     // cm
  double detectorLength = 0;  // cm
  double voltage = 0;         // V; the sign is the polarity at the injection site
  int8_t eofMode = 0;         // eofNone, eofMarkerTimeGiven, eofMobilityGiven
  double eofValue = 0;        // marker time, min (mode 1) or EOF mobility, 1e-9 m2/(V s) (mode 2)
  // Results.
  double pH = 0;
  double ionicStrength = 0;             // mM
  double conductivity = 0;              // S/m
  double resistivity = 0;               // Ohm m
  double bufferCapacity = 0;            // mM per pH unit
  double eofMobility = 0;               // 1e-9 m2/(V s)
  double eofMarkerTime = 0;             // min
  std::vector<double> eigenmobilities;  // one per BGE constituent, 1e-9 m2/(V s)
  std::vector<double> eigenpeakTimes;   // one per BGE constituent, min
  // Parts.
  std::string trailerText;   // free text stored last in the document file; no window shows it
  bool isCorrection = true;  // ionic-strength correction of mobilities and constants
  TConstituentBVector bge;
  TConstituentAVector analytes;
  TXYVector electropherogram;  // result
  TChartScale chartScale;      // the chart's current ranges; saved in the file
  TChartScale chartScaleRef;   // the ranges that undo-zoom restores

  // Resizes both lists (new constituents are default ones, appended at the end), every
  // analyte's uv and the eigen vectors to nBGE; shows the conductivity signal when the shown
  // signal would name a BGE constituent that no longer exists. Negative counts raise the
  // CheckIndex error before anything changes.
  void SetCounts(int32_t nBGE, int32_t nAnalytes);
  // Appends a copy of b (UV entries and eigen vectors grow with it).
  void AddBGE(TConstituentB b);
  // Removes BGE constituent i with its UV entry in every analyte and its eigen entries; the
  // shown indirect UV signal keeps naming the same constituent, or becomes the conductivity
  // signal when it named constituent i. An invalid i raises before anything changes.
  void RemoveBGE(int32_t i);
  void RemoveAnalyte(int32_t i);

  int32_t GetDisplaySignal() const { return displaySignal; }
  // displaySignal := v (no range check) and chartScaleRef := chartScale.
  void SetDisplaySignal(int32_t v);

  // A new blank document: no constituents, correction on, 80 cm, 70 cm, 20000 V, no EOF with
  // value 30, empty trailer text, conductivity shown, default chart scales, no results.
  void Reset();
  void SetTrailerText(const std::string& text) { trailerText = text; }
  // Zeroes every result, also inside the constituents (their lengths stay, the electropherogram
  // is emptied); the inputs c and amount stay.
  void ClearResults();

  // Run parameters, then the BGE list, then the analyte list; with checkResults also the form
  // concentrations and the ionic strength, conductivity, resistivity and buffer capacity.
  // Every message ends in "\n"; empty means valid. The text is for a message box: past
  // validationLines lines it ends in "… and N more" (N the further non-empty lines), and a
  // line longer than validationLineBytes is cut and ends in "…".
  virtual std::string Validate(bool checkResults, bool checkDatabase) const;
  static constexpr std::size_t validationLines = 30;
  static constexpr std::size_t validationLineBytes = 300;

  // Clears the results, refuses invalid inputs (error box) and constituents that contradict
  // their namesakes in DBC (warning box), runs the installed engine (model/calculator.h) with
  // the verbose flag and checks the results (error box); every box has the detail line
  // "Calculation canceled.". True when the document was calculated and its results passed.
  // An exception of the engine passes through after ZWGlobal.ResultsValid has been cleared.
  bool Calculate();
};

// The global document, constructed with no constituents.
extern TZWData ZWData;
