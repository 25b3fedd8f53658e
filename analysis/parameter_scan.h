#pragma once
// Parameter scans: the analytical concentration of one BGE constituent over a range of points
// (1D), or of two on a grid whose second variable gives the layers (2D). Every point is one
// evaluation of a copy of the document by the composition evaluator; per point a scan keeps
// pH, ionic strength, conductivity and the real and imaginary parts of the N system
// eigenvalues (N = number of BGE constituents).
//
// Quantity arrays k = 1..2N+4, each indexed by point 1..steps (entry 0 unused):
//   1 pH, 2 ionic strength (mM), 3 conductivity (S/m), 4 x = concentration of variable 1 (mM),
//   4+j real part of system eigenvalue j, N+4+j its imaginary part (1e-9 m2/(V s));
//   with the buffer-capacity option of a 1D scan array 5 holds the buffer capacity (mM/pH).

#include <cstdint>
#include <string>
#include <vector>

class TRunControl;
class TSpeciesTables;
class TZWData;

// One quantity array per k, entry 0 of the outer and of every inner vector unused.
using TScanArrays = std::vector<std::vector<double>>;

struct TScanResults {
  // "Set Constant" values; stored in the graph file, used by nothing else.
  double constPH = 7.0;
  double constConductivity = 0.1;
  double constIonicStrength = 10.0;
  // The run values of the last scan (steps and steps2 are whole numbers).
  double from = 0, to = 100, steps = 100;
  double from2 = 5, to2 = 5, steps2 = 1;
  // The values as typed; a scan that starts takes them over.
  double editFrom = 0, editTo = 100, editSteps = 100;
  double editFrom2 = 5, editTo2 = 5, editSteps2 = 1;
  double steps2Alloc = 0;  // layers of results2D and layerValues
  int32_t count = 0;       // N, BGE constituents the arrays are built for
  bool dataReady = false;  // a complete scan (or a graph file) is present
  bool imaginaryFound = false;
  TScanArrays results1D;                // 2N+5 arrays of steps+1; the display buffer in 2D
  std::vector<TScanArrays> results2D;   // entry 0 unused, then one TScanArrays per layer
  double imThreshold = 1e-9;
  double intervalStart = 0, intervalEnd = 0, intervalWidth = 0;
  double imMax = 0, imMaxPos = 0;
  int32_t imMaxVariable = 0;
  std::vector<double> searchConc;  // entry 0 unused, then N concentrations (maximisation)
  bool testAll = true;
  double multiplier = 0.02;
  std::vector<double> layerValues;  // entry 0 unused, then one concentration per layer
  int32_t variable1 = 0, variable2 = 0;  // 1-based BGE indices
  // Array 5 holds the buffer capacity (a 1D scan with the BC option), not the first real part.
  bool bufferCapacityInArray5 = false;

  int32_t Quantities() const { return 2 * count + 4; }
  int64_t Points() const { return static_cast<int64_t>(steps); }
  int64_t Layers() const { return static_cast<int64_t>(steps2Alloc); }
  // Every array of steps points is present for 2N+4 quantities.
  bool Has1D() const;
  // Has1D, and every layer of results2D and layerValues.
  bool Has2D() const;
  // Copies layer `layer` (1-based) into the display buffer; false when it is not present.
  bool ShowLayer(int64_t layer);
  // Releases the arrays and clears dataReady.
  void FreeResults();
};

struct TScanRequest {
  int32_t variable1 = 0;  // 1-based BGE index; anything else is refused
  int32_t variable2 = 0;
  double from = 0, to = 100, steps = 100;
  double from2 = 5, to2 = 5, steps2 = 1;
  bool secondInProportion = false;  // 1D: variable 2 keeps its ratio to variable 1
  bool bufferCapacity = false;      // 1D: array 5 := buffer capacity (last constituent a strong acid)
  // The largest result block a scan may allocate, bytes; 0: half the machine's memory.
  double memoryLimit = 0;
};

enum class TScanStatus {
  completed,
  stopped,              // the run control asked; dataReady false, the points so far kept
  busy,                 // a maximisation runs: nothing happens
  notConstituent,       // "Choose Constituent Only."
  notConstituent2,      // "Choose 2nd Constituent Only."
  sameConstituents1D,   // "2nd Constituents Cannot Be The Same."
  sameConstituents2D,   // "Constituents Cannot Be The Same."
  tooManySteps,         // "Too Many Steps (Max = 1 000 000)"
  tooManyTotalSteps,    // "Too Many Total Steps (Max = 10 000 000)"
  negativeRange,        // "Incorrect Range: Negative Concentration (Action Aborted)"
  outOfMemory,          // "Not enough memory for a scan of X points."
};

// The window's text of a refusal ("" for completed, stopped and busy); points is the number of
// points of the refused scan, which the memory message names.
std::string ScanStatusMessage(TScanStatus status, double points);
// Refusals that leave dataReady false (the variable checks); the others leave the results as
// they were.
bool ScanRefusalClearsData(TScanStatus status);

inline constexpr double kMaxScanSteps = 1000000;
inline constexpr double kMaxScanTotalSteps = 10000000;

// The refusals of a scan of a document with N BGE constituents, in the scans' order, on the
// request alone (completed: the scan would start); outOfMemory only by the memory limit.
TScanStatus CheckScan(const TScanRequest& request, int32_t N, bool twoD);

// The scans. `document` is the main document (its concentrations give the ratio of the
// proportional mode); the scan works on its own copy and builds `tables` from it. The run
// values and the arrays are committed only when the scan starts; a refusal leaves `results`
// as it was (apart from dataReady, see ScanRefusalClearsData). The run control is asked after
// every point. Exceptions of the evaluator pass through; the results are then incomplete and
// dataReady false.
TScanStatus Scan1D(TScanResults& results, const TScanRequest& request, const TZWData& document,
                   TSpeciesTables& tables, TRunControl& control);
TScanStatus Scan2D(TScanResults& results, const TScanRequest& request, const TZWData& document,
                   TSpeciesTables& tables, TRunControl& control);

// One scan point: evaluates `copy` (tables built from it) and gives pH, ionic strength,
// conductivity, then the nBGE real parts and the nBGE imaginary parts (re and im from 1; size
// nBGE + 1). Entries the evaluator did not write are 0; when an analyte's eigenvalue escaped
// the evaluator's filter, the surplus eigenvalue nearest an analyte's mobility is dropped.
// Returns the evaluator's result (0: equilibrium failed, the copy keeps its earlier values).
struct TScanPoint {
  double pH = 0, ionicStrength = 0, conductivity = 0;
  std::vector<double> re, im;
  // The eigenvalues the evaluator passed (from 0), kept between calls so that a point reused
  // over a scan allocates nothing after the first.
  std::vector<double> passedRe, passedIm;
};
int EvaluateScanPoint(TZWData& copy, TSpeciesTables& tables, TScanPoint& point);

// Of `passed` eigenvalues (re, im from 0, descending real parts) keeps nBGE: while there are
// more, drops the one nearest (absolutely) one of the analyte mobilities. Exposed for tests.
void KeepSystemEigenvalues(std::vector<double>& re, std::vector<double>& im, std::size_t nBGE,
                           const std::vector<double>& analyteMobilities);

// c2 of a proportional scan at x: x times the main document's ratio of variable 2 to variable 1,
// or x when variable 1 is at 0 mM there.
double ProportionalConcentration(double x, double mainConc1, double mainConc2);

// What array 5 of a 1D result holds, which a graph file does not record. Decided by
// evaluating the first, middle and last points again on `document`, the scan's document (a
// graph file's companion): for a composition (variable 1 at the point's x, variable 2 as in
// the document or in proportion) whose pH, ionic strength and conductivity agree with the
// stored ones, array 5 agrees either with its first real part or with its buffer capacity.
// undecided when no point decides, points disagree, or the document is not the scan's.
// Builds `tables` and frees them again.
enum class TArray5Content { bufferCapacity, realPart, undecided };
TArray5Content DecideArray5(const TScanResults& results, const TZWData& document,
                            TSpeciesTables& tables);

// The complex interval of the display buffer: sets the interval members and returns the
// caption of the report ("No Imaginary Part Found." when no imaginary part reaches the
// threshold). `found` tells which of the two it is. Without a display buffer: "" and no change.
std::string AnalyzeComplexInterval(TScanResults& results, bool* found = nullptr);

// Remaining seconds after `elapsedSeconds` for the fraction done f: elapsed (1 - f) / f, 10000
// for f <= 0.
double EstimateRemainingTime(double elapsedSeconds, double fractionDone);
// "d d, h h, m m, s s" without the leading zero parts; "" for seconds <= 0.
std::string FormatDuration(double seconds);
// The items of the quantity list: "pH", "Ionic Strength", "Conductivity", "Re EV 1".."Re EV N",
// "Im EV 1".."Im EV N", "All Real EigenValues", "All Imaginary EigenValues"; with bcItem item 3
// reads "BC".
std::vector<std::string> ScanQuantityItems(int32_t N, bool bcItem);
// The quantity array (1..2N+4) an item stands for; 0 for the two "All" items and outside.
int32_t ScanItemArray(int32_t item, int32_t N);

// The texts of the progress label: "Processing (12.3 %, 45 s)" (1D) or with FormatDuration (2D).
std::string ScanProgressText(double fractionDone, double remainingSeconds, bool twoD,
                             char separator);
