// Speed of the calculation engine on fixed documents. Run with
// --benchmark_repetitions=10 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

// The engine tests' document builders and buffer table.
#include "../tests/engine/engine_fixtures.h"
#include "engine/calculate_document.h"
#include "engine/electropherogram.h"

namespace {

// Default run parameters (80 cm, 70 cm, 20000 V) with an EOF of mobility 60, so that anions
// slower than that reach the detector too.
TZWData WithEOF(TZWData doc) {
  doc.eofMode = TZWData::eofMobilityGiven;
  doc.eofValue = 60;
  return doc;
}

std::vector<TConstituentA> Analytes(std::size_t count) {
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
[[maybe_unused]] TZWData TwoConstituentBGE(bool correction) {
  return WithEOF(MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      Analytes(3), correction));
}

// Six buffering and strong constituents; ten analytes.
TZWData SixConstituentBGE(bool correction) {
  return WithEOF(MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("MES", 10, buffers::Mes()),
       Bge("Sodium", 10, buffers::Sodium()), Bge("Tris", 8, buffers::Tris()),
       Bge("Histidine", 5, buffers::Histidine()), Bge("Chloride", 2, buffers::Chloride())},
      Analytes(10), correction));
}

void BM_SimulateElectropherogram(benchmark::State& state) {
  TZWData doc = SixConstituentBGE(true);
  CalculateDocument(doc, false);  // leaves this document's diffusion matrix
  int peaks = 0;
  for (const TConstituentA& a : doc.analytes.items) peaks += a.tMax > 0 && a.tMax < 180;
  for (auto _ : state) benchmark::DoNotOptimize(SimulateElectropherogram(doc));
  state.counters["peaks"] = peaks;
  state.counters["points"] = doc.electropherogram.Count();
}
BENCHMARK(BM_SimulateElectropherogram)->Unit(benchmark::kMillisecond);

}  // namespace
