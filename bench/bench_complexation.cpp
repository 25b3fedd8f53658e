// Speed of the complexation plot: the default 200 steps (201 computations) in mode 3, each a
// verbose recalculation of the document copy without the synthesis; mode 1 for comparison.
// Run with --benchmark_repetitions=10 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

// The engine tests' document builders and buffer table.
#include "../tests/engine/engine_fixtures.h"
#include "analysis/complexation.h"
#include "engine/calculate_document.h"
#include "engine/run_control.h"
#include "engine/settings.h"

namespace {

// MES-Tris with a strong divalent anionic ligand and sodium as its counterion.
TZWData Mode3Document() {
  return MakeDocument({Bge("MES", 20, buffers::Mes()), Bge("Tris", 15, buffers::Tris()),
                       Bge("Ligand", 2, {{-2, -12.0, 30.0}, {-1, -12.0, 20.0}}),
                       Bge("Sodium", 2, buffers::Sodium())},
                      {}, true);
}

TZWData Mode1Document() {
  return MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      {Analyte("Chloride", {{-1, -12.0, 79.1}})}, true);
}

void Plot(benchmark::State& state, TZWData document, double lo) {
  TComplexation computation;
  TComplexationCalcSettings settings(computation);
  SetCalcSettings(&settings);
  CalculateDocument(document, true);
  computation.mode = DetectComplexationMode(document, true).mode;
  computation.Prepare(document);
  int64_t points = 0;
  for (auto _ : state) {
    TCountingRunControl control;
    PlotComplexation(computation, lo, 10, 200, control, nullptr);
    points += control.points;
    benchmark::DoNotOptimize(computation.sEmd);
  }
  state.counters["points"] = benchmark::Counter(static_cast<double>(points),
                                                benchmark::Counter::kAvgIterations);
  SetCalcSettings(nullptr);
}

void BM_ComplexationPlotMode3(benchmark::State& state) { Plot(state, Mode3Document(), 1e-6); }
BENCHMARK(BM_ComplexationPlotMode3)->Unit(benchmark::kMillisecond);

void BM_ComplexationPlotMode1(benchmark::State& state) { Plot(state, Mode1Document(), 0); }
BENCHMARK(BM_ComplexationPlotMode1)->Unit(benchmark::kMicrosecond);

}  // namespace
