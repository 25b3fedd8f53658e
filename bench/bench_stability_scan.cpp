// Speed of the developer's stability scan in the core: the tool's whole grid, 2 353 600
// evaluations of two univalent ampholytes, with the ionic-strength correction (the document
// default) and without. One iteration takes tens of seconds.
// Run with --benchmark_repetitions=3 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include "../tests/engine/engine_fixtures.h"
#include "analysis/species_tables.h"
#include "analysis/stability_scan.h"
#include "engine/run_control.h"

namespace {

void BM_StabilityScanFull(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  const bool correction = state.range(0) != 0;
  TZWData copy = MakeDocument({Bge("A1", 10, {{-1, 4, 30}, {1, 2, 30}}),
                               Bge("A2", 10, {{-1, 5, 30}, {1, 3, 30}})},
                              {}, correction);
  TSpeciesTables tables;
  TStabilityScanTotals totals;
  for (auto _ : state) {
    TCountingRunControl control;
    totals = StabilityScan(tables, copy, TStabilityScanGrid(), control, nullptr);
    benchmark::DoNotOptimize(totals.maxComplex);
  }
  state.counters["evaluations"] = static_cast<double>(totals.evaluations);
  state.counters["hits"] = static_cast<double>(totals.hits);
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_StabilityScanFull)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
