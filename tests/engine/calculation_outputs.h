#pragma once
// Every number a document calculation writes into the document and into the calculation
// results, in one list, so that two calculations can be compared bit for bit (the engine's
// tests and the speed benchmarks).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/calc_results.h"
#include "model/document.h"

namespace calculation_outputs {

inline void AddMatrix(std::vector<double>& out, const TMatrix& m) {
  out.push_back(m.nrows);
  out.push_back(m.ncols);
  for (int32_t i = 1; i <= m.nrows; ++i)
    for (int32_t j = 1; j <= m.ncols; ++j) out.push_back(m[i][j]);
}

inline void AddText(std::vector<double>& out, const std::string& text) {
  for (const char c : text) out.push_back(c);
}

// The document's results and trace, then every member of the results, the texts (the Delta
// text and `report`) as characters.
inline std::vector<double> Outputs(const TZWData& doc, const TCalcResults& r,
                                   const std::string& report) {
  std::vector<double> out = {doc.pH, doc.ionicStrength, doc.conductivity, doc.resistivity,
                             doc.bufferCapacity, doc.eofMobility};
  out.insert(out.end(), doc.eigenmobilities.begin(), doc.eigenmobilities.end());
  out.insert(out.end(), doc.eigenpeakTimes.begin(), doc.eigenpeakTimes.end());
  for (const TConstituentB& b : doc.bge.items) {
    out.push_back(b.uEff);
    out.insert(out.end(), b.cForm.begin(), b.cForm.end());
  }
  for (const TConstituentA& a : doc.analytes.items) {
    out.insert(out.end(), {a.uEff, a.tMax, a.condSignal, a.emd});
    out.insert(out.end(), a.uv.begin(), a.uv.end());
  }
  out.push_back(static_cast<double>(doc.electropherogram.points.size()));
  for (const TXY& p : doc.electropherogram.points) out.insert(out.end(), {p.x, p.y});
  out.insert(out.end(), r.systemEigenRe.begin(), r.systemEigenRe.end());
  out.insert(out.end(), r.systemEigenIm.begin(), r.systemEigenIm.end());
  out.insert(out.end(), r.zoneMobilities.begin(), r.zoneMobilities.end());
  for (const bool system : r.zoneIsSystem) out.push_back(system);
  for (const std::vector<TMatrix>* list : {&r.zoneProjectors, &r.nonlinearMatrices})
    for (const TMatrix& m : *list) AddMatrix(out, m);
  for (const TMatrix* m :
       {&r.systemMatrix, &r.deltaMatrix, &r.eigenvectors, &r.eigenvectorsInv, &r.mobilitySlopes,
        &r.conductivitySlopes, &r.pHSlopes, &r.conductivityIncrements, &r.diffusionMatrix})
    AddMatrix(out, *m);
  out.insert(out.end(), {r.cH, r.cOH});
  AddText(out, r.deltaText);
  AddText(out, report);
  return out;
}

// The first position at which the bits differ (0 for lists of different lengths), or -1.
inline int64_t FirstDifference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return 0;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (std::memcmp(&a[k], &b[k], sizeof(double)) != 0) return static_cast<int64_t>(k);
  return -1;
}

}  // namespace calculation_outputs
