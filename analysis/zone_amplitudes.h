#pragma once
// How a sample injected into the BGE of a calculated document splits into the zones of the
// linearised model: the concentration change dc = sample - BGE of every constituent, the
// amplitude of every constituent in every zone (its projector applied to dc), the uEMD slope
// and the conductivity change of every zone (the slope matrices applied to dc), and the pH
// response of every zone from a recalculated copy of the document carrying that zone.
//
// Constituents a = 1..n in the order of the calculation results: the BGE constituents, then the
// analytes. Units: mM, 1e-9 m2/(V s), S/m.

#include <string>
#include <vector>

#include "engine/calc_results.h"
#include "numerics/matrix.h"

class TZWData;

struct TZoneAmplitudes {
  int n = 0;
  int nBGE = 0;
  double kappa0 = 0;                // the document's conductivity, S/m
  double pH0 = 0;                   // the document's pH
  std::vector<double> sample;       // 1..n (entry 0 unused): |sample concentration|, mM
  std::vector<double> cB;           // 1..n: BGE concentration, 0 for the analytes, mM
  TMatrix dc;                       // n x 1: sample - cB
  TMatrix amplitudes;               // n x n: (a, q) = A_q(a), constituent a carried in zone q
  TMatrix Uc;                       // n x 1: uEMD slope of each zone, 1e-9 m2/(V s)
  TMatrix Kap;                      // n x 1: conductivity change of each zone, S/m
  std::vector<double> pHResponses;  // 1..n after ComputePHResponses, else empty
};

// Whether `results` hold what the amplitudes read for a document of n constituents: n + 1
// zone projectors of n x n, mobilities and types, and both slope matrices n x n. A failed
// calculation, or one of another document, leaves them missing or sized otherwise.
bool AmplitudeResultsFit(const TCalcResults& results, int n);

// A copy of `document` in which every analyte, in list order, is appended as a BGE constituent
// of concentration 0 (same name, charge states, mobilities and pKa values) and the analytes are
// removed: its BGE list holds the n constituents in the order of the results.
TZWData AmplitudeWorkingCopy(const TZWData& document);

// dc, the amplitudes A_q(a) = Σ_i P_q(a, i) dc(i), Uc = mobilitySlopes dc and
// Kap = conductivitySlopes dc, from the document's last verbose calculation. `sample` holds
// n + 1 entries (entry 0 unused); its magnitudes are taken. The results must fit
// (AmplitudeResultsFit); otherwise raises.
TZoneAmplitudes ComputeZoneAmplitudes(const TZWData& document, const TCalcResults& results,
                                      const std::vector<double>& sample);

// For every zone q: the working copy with each BGE concentration raised by A_q(a) is
// recalculated (without its electropherogram, non-verbose) and its pH less pH0 is the zone's
// pH response. The recalculations write a results block of their own: the installed
// calculation results stay as they were. An engine error passes through, leaving pHResponses
// empty.
void ComputePHResponses(const TZWData& workingCopy, TZoneAmplitudes& zones);

// The four report lines: "", "Uc = ...", "Kap = ...", "M_pH = ..." (6 digits, threshold 0,
// the rows on one line; Kap in S/m).
std::vector<std::string> AmplitudeReportLines(const TZoneAmplitudes& zones);
