#pragma once
// The amplitudes window's detector trace: one peak per zone of the linearised model (system
// zones included) for the sample of a TZoneAmplitudes, over a time range, in the signal that
// the main window displays, on that signal's baseline. Each zone travels at its eigenmobility
// plus the EOF, spreads with the Delta matrix's diagonal and disperses with its uEMD slope.
//
// Units in: the document's (cm, V, 1e-9 m2/(V s)); plug length m; times min. Inside SI.

#include <string>
#include <vector>

#include "analysis/zone_amplitudes.h"
#include "engine/calc_results.h"
#include "engine/run_control.h"

class TZWData;

struct TAmplitudeTraceSettings {
  double tmin = 0;            // min, the main chart's displayed time range
  double tmax = 0;            // min
  int displaySignal = 0;      // 0 conductivity, 1 direct, 2 + k indirect UV against BGE k + 1
  double plugLength = 0.001;  // m
  int resolution = 50000;     // time steps; the trace has resolution + 1 points
  bool useHvlR = true;        // HVL-R, else the HVL shape with the exact erf
  // The largest trace that may be built, bytes (AmplitudeTraceBytes); 0: half the machine's
  // memory.
  double memoryLimit = 0;
};

struct TAmplitudeTrace {
  std::vector<double> time;    // min, ascending
  std::vector<double> signal;  // baseline included
  double baseline = 0;
  std::string leftAxisTitle;
  bool stopped = false;        // the run control ended it: the points so far
};

// The points between two calls of the run control while a trace is built.
inline constexpr int kAmplitudeTraceBlock = 1000;

// The memory a trace of `resolution` steps takes with the window's copy of it: per point the
// trace's time and signal, the chart's point (3 doubles) with its sort buffer of as many, and
// the plot's own copy (2 doubles).
double AmplitudeTraceBytes(double resolution);
// "" when the trace of `settings` fits its memory limit, else the message that refuses it.
std::string AmplitudeTraceMemoryFault(const TAmplitudeTraceSettings& settings);

// A non-positive diffusion coefficient of a zone is replaced by this, m2/s.
inline constexpr double kFallbackZoneDiffusion = 5e-10;

// The analyte (1-based, list order) whose own zone has eigenmobility u: the analyte whose uEff
// is nearest to u among those within kOwnZoneTolerance * max(1, |u|) of it, the first in list
// order on a tie (so an exact match always wins); 0 when none is that close. The engine marks
// an analyte's own zone with the same tolerance, and its round-off can leave the two apart by
// a few units in the last place.
int ZoneAnalyte(const TZWData& document, double u);

// The trace of `zones` for `document` with the diagonal of results.deltaMatrix (as the pH
// responses' recalculations leave it) and the zone mobilities and types of results. When the
// first point lies at time 0, where no zone has left the start, it shows the second point's
// signal. Raises when the results do not fit the document (AmplitudeResultsFit), the Delta
// matrix is smaller than n x n, or the trace does not fit its memory limit (with the message of
// AmplitudeTraceMemoryFault). The run control is asked after every kAmplitudeTraceBlock points
// and at the end, with the fraction done; true ends the trace there (stopped).
TAmplitudeTrace BuildAmplitudeTrace(const TZWData& document, const TCalcResults& results,
                                    const TZoneAmplitudes& zones,
                                    const TAmplitudeTraceSettings& settings,
                                    TRunControl& control);
// The same, run through without a stop.
inline TAmplitudeTrace BuildAmplitudeTrace(const TZWData& document, const TCalcResults& results,
                                           const TZoneAmplitudes& zones,
                                           const TAmplitudeTraceSettings& settings) {
  TCountingRunControl control;
  return BuildAmplitudeTrace(document, results, zones, settings, control);
}

// One line per point: time, a tab, signal, in the general number format with the regional
// separator; lines joined by "\n".
std::string AmplitudeTraceText(const std::vector<double>& time, const std::vector<double>& signal);
