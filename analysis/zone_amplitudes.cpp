/*
 * Projects a sample's concentration change onto each zone with matrices taken from a finished
 * calculation, then gets each zone's pH shift by recalculating the whole composition.
 * ComputeZoneAmplitudes comes first, because ComputePHResponses reads its n, amplitudes and pH0,
 * and the report prints what both leave in TZoneAmplitudes. AmplitudeWorkingCopy builds the
 * document those recalculations start from. Matrices and vectors count constituents from 1 while
 * the document lists count from 0, hence the a - 1 in the indexing.
 */
#include "analysis/zone_amplitudes.h"

#include <cmath>

#include "engine/calculate_document.h"
#include "engine/own_results.h"
#include "model/document.h"
#include "numerics/errors.h"

namespace {

bool IsSquare(const TMatrix& m, int n) { return m.nrows == n && m.ncols == n; }

}  // namespace

bool AmplitudeResultsFit(const TCalcResults& results, int n) {
  // Tested before the cast: n = -1 would wrap to a size of 0 and match empty result vectors.
  if (n < 1) return false;
  const auto size = static_cast<std::size_t>(n) + 1;
  if (results.zoneProjectors.size() != size || results.zoneMobilities.size() != size ||
      results.zoneIsSystem.size() != size)
    return false;
  for (int q = 1; q <= n; ++q)
    if (!IsSquare(results.zoneProjectors[static_cast<std::size_t>(q)], n)) return false;
  return IsSquare(results.mobilitySlopes, n) && IsSquare(results.conductivitySlopes, n);
}

TZWData AmplitudeWorkingCopy(const TZWData& document) {
  TZWData copy = document;
  for (const TConstituentA& a : document.analytes.items) {
    TConstituentB b;
    b.SetName(a.name);
    b.SetNNeg(a.nNeg);
    b.SetNPos(a.nPos);
    b.u = a.u;
    b.pKa = a.pKa;
    b.c = 0;
    copy.AddBGE(b);
  }
  // Goes from the last index down, so a removal never shifts an analyte still to be visited.
  for (int32_t i = copy.analytes.Count() - 1; i >= 0; --i) copy.RemoveAnalyte(i);
  return copy;
}

TZoneAmplitudes ComputeZoneAmplitudes(const TZWData& document, const TCalcResults& results,
                                      const std::vector<double>& sample) {
  TZoneAmplitudes z;
  z.nBGE = document.bge.Count();
  z.n = z.nBGE + document.analytes.Count();
  const int n = z.n;
  if (!AmplitudeResultsFit(results, n))
    RaiseError("The calculation results do not belong to this document.");
  if (sample.size() != static_cast<std::size_t>(n) + 1)
    RaiseError("The sample needs one concentration per constituent.");
  z.kappa0 = document.conductivity;
  z.pH0 = document.pH;
  z.sample.assign(static_cast<std::size_t>(n) + 1, 0.0);
  z.cB.assign(static_cast<std::size_t>(n) + 1, 0.0);
  z.dc = TMatrix(n, 1);
  for (int a = 1; a <= n; ++a) {
    const auto i = static_cast<std::size_t>(a);
    z.sample[i] = std::fabs(sample[i]);
    // An analyte has no BGE share, so its dc is its whole sample concentration; a 20 mM BGE
    // constituent missing from the sample gets dc = -20.
    z.cB[i] = a <= z.nBGE ? document.bge[a - 1].c : 0.0;
    z.dc[a][1] = z.sample[i] - z.cB[i];
  }
  z.amplitudes = TMatrix(n, n);
  for (int q = 1; q <= n; ++q) {
    const TMatrix& P = results.zoneProjectors[static_cast<std::size_t>(q)];
    for (int a = 1; a <= n; ++a) {
      double sum = 0;
      for (int i = 1; i <= n; ++i) sum += P[a][i] * z.dc[i][1];
      z.amplitudes[a][q] = sum;
    }
  }
  MultiplyInto(results.mobilitySlopes, z.dc, z.Uc);
  MultiplyInto(results.conductivitySlopes, z.dc, z.Kap);
  return z;
}

void ComputePHResponses(const TZWData& workingCopy, TZoneAmplitudes& zones) {
  const int n = zones.n;
  if (workingCopy.bge.Count() != n || workingCopy.analytes.Count() != 0)
    RaiseError("The working copy must hold the n constituents as its BGE.");
  // Filled locally and moved into zones after the last zone, so an exception on the way leaves no
  // partial set there.
  std::vector<double> responses(static_cast<std::size_t>(n) + 1, 0.0);
  TZWData zone = workingCopy;
  // The copies' results go into a block of their own: the main results stay the document's.
  const TOwnResultsScope own;
  for (int q = 1; q <= n; ++q) {
    // Starts from workingCopy's concentrations each time, not from the previous zone's, so the
    // amplitudes of different zones never add up.
    for (int a = 1; a <= n; ++a)
      zone.bge[a - 1].c = workingCopy.bge[a - 1].c + zones.amplitudes[a][q];
    CalculateDocumentResults(zone, false);
    responses[static_cast<std::size_t>(q)] = zone.pH - zones.pH0;
  }
  zones.pHResponses = std::move(responses);
}

std::vector<std::string> AmplitudeReportLines(const TZoneAmplitudes& zones) {
  std::string pH = "unallocated;";
  // Until ComputePHResponses has run the vector is empty, and the text stays as set above.
  if (zones.n >= 1 && zones.pHResponses.size() == static_cast<std::size_t>(zones.n) + 1) {
    TMatrix m(zones.n, 1);
    for (int q = 1; q <= zones.n; ++q) m[q][1] = zones.pHResponses[static_cast<std::size_t>(q)];
    pH = m.ToString(6, 0, false);
  }
  return {"", "Uc = " + zones.Uc.ToString(6, 0, false), "Kap = " + zones.Kap.ToString(6, 0, false),
          "M_pH = " + pH};
}
