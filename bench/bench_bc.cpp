// Speed of the buffer-capacity search in the core: 100 x 80 = 8000 compositions of an acetic
// acid - Tris BGE with a chloride-like "strong", ionic-strength correction on, the window's
// default limits. bench_ui_bc runs the same search through the window.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include "analysis/bc_search.h"
#include "analysis/species_tables.h"
#include "bc_search_document.h"
#include "engine/run_control.h"

namespace {

void BM_BCSearch8000(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  const TZWData document = BCBenchDocument();
  TBCSearch search;
  search.rows = BCRowsOf(document, false);
  SetBCBenchRows(search.rows);
  TSpeciesTables tables;
  int64_t accepted = 0;
  for (auto _ : state) {
    TZWData copy = document;
    TCountingRunControl control;
    search.Run(copy, tables, control, [&](const TBCAccepted&, const TZWData&) { ++accepted; });
    benchmark::DoNotOptimize(search.maxBC);
  }
  state.counters["points"] = static_cast<double>(search.points);
  state.counters["accepted"] =
      benchmark::Counter(static_cast<double>(accepted), benchmark::Counter::kAvgIterations);
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_BCSearch8000)->Unit(benchmark::kMillisecond);

}  // namespace
