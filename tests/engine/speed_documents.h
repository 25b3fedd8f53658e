#pragma once
// Documents that the engine's bit-identity record and the speed benchmarks share, so that the
// inputs timed are inputs whose results are pinned to the bit.

#include <cstddef>
#include <string>
#include <vector>

#include "engine_fixtures.h"

namespace speed_documents {

// Default run parameters (80 cm, 70 cm, 20000 V) with an EOF of mobility 60, so that anions
// slower than that reach the detector too.
inline TZWData WithEOF(TZWData doc) {
  doc.eofMode = TZWData::eofMobilityGiven;
  doc.eofValue = 60;
  return doc;
}

inline std::vector<TConstituentA> Analytes(std::size_t count) {
  const std::vector<TConstituentA> all = {
      Analyte("Benzoate", buffers::Benzoate()),
      Analyte("Imidazole", buffers::Imidazole()),
      Analyte("Potassium", buffers::Potassium()),
      Analyte("Lithium", {{1, 14.0, 40.1}}),
      Analyte("Propionate", {{-1, 4.874, 37.1}}),
      Analyte("Creatinine", {{1, 4.83, 37.2}}),
      Analyte("Butyrate", {{-1, 4.82, 33.8}}),
      Analyte("Ammonium", {{1, 9.25, 76.2}}),
      Analyte("Lactate", {{-1, 3.86, 36.5}}),
      Analyte("Tetrabutylammonium", {{1, 14.0, 19.5}}),
  };
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count)};
}

// Acetic acid and sodium; three analytes.
inline TZWData TwoConstituentBGE(bool correction) {
  return WithEOF(MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      Analytes(3), correction));
}

// Six buffering and strong constituents; ten analytes.
inline TZWData SixConstituentBGE(bool correction) {
  return WithEOF(MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("MES", 10, buffers::Mes()),
       Bge("Sodium", 10, buffers::Sodium()), Bge("Tris", 8, buffers::Tris()),
       Bge("Histidine", 5, buffers::Histidine()), Bge("Chloride", 2, buffers::Chloride())},
      Analytes(10), correction));
}

// The six-constituent BGE with `count` analytes: the ten of Analytes(10) first, then weak
// acids and bases whose mobilities and pKa values step apart, so that every analyte has an
// effective mobility (and a zone) of its own and most reach the detector within the run.
inline TZWData SixConstituentBGEWith(std::size_t count, bool correction) {
  TZWData doc = SixConstituentBGE(correction);
  std::vector<TConstituentA> analytes = Analytes(count < 10 ? count : 10);
  for (std::size_t k = analytes.size(); k < count; ++k) {
    const double step = static_cast<double>(k);
    if (k % 2 == 0)
      analytes.push_back(Analyte("Acid " + std::to_string(k),
                                 {{-1, 3.1 + 0.037 * step, 18.0 + 0.31 * step}}));
    else
      analytes.push_back(Analyte("Base " + std::to_string(k),
                                 {{1, 9.9 - 0.029 * step, 14.0 + 0.43 * step}}));
  }
  return WithEOF(MakeDocument({doc.bge.items.begin(), doc.bge.items.end()}, analytes, correction));
}

// The BGE of a two-parameter scan: acetic acid and histidine varied, a little sodium fixed;
// three analytes.
inline TZWData ScanBGE(bool correction) {
  return WithEOF(MakeDocument({Bge("Acetic acid", 20, buffers::Acetate()),
                               Bge("Histidine", 10, buffers::Histidine()),
                               Bge("Sodium", 5, buffers::Sodium())},
                              Analytes(3), correction));
}

// Point (i, j) of an n x n scan of ScanBGE: acetic acid and histidine each from 1 to 100 mM.
inline void SetScanPoint(TZWData& doc, int i, int j, int n) {
  const double step = n > 1 ? 99.0 / (n - 1) : 0.0;
  doc.bge.items[0].c = 1 + i * step;
  doc.bge.items[1].c = 1 + j * step;
}

}  // namespace speed_documents
