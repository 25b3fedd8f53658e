// Speed of the parameter scans of the core: a 100 x 100 2D scan of a weak acid, a weak base and
// a counter-ion with the ionic-strength correction (with and without one analyte), a 1000-point
// 1D scan with the buffer-capacity option (two evaluations a point), and the equilibrium solves
// of the 2D scan alone for the solver's share. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <vector>

#include "analysis/parameter_scan.h"
#include "analysis/species_tables.h"
#include "engine/equilibrium.h"
#include "engine/run_control.h"
#include "engine/settings.h"
#include "model/document.h"
#include "scan_document.h"

namespace {

TScanRequest Request2D() {
  TScanRequest r;
  r.variable1 = 1;
  r.from = 1;
  r.to = 50;
  r.steps = 100;
  r.variable2 = 2;
  r.from2 = 1;
  r.to2 = 40;
  r.steps2 = 100;
  return r;
}

void Evaluations(benchmark::State& state, double perRun) {
  state.counters["evaluations"] = perRun;
  state.counters["per_evaluation"] = benchmark::Counter(
      perRun * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Scan2D_100x100(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  const TZWData document = ScanBenchDocument(state.range(0) != 0);
  TSpeciesTables tables;
  TScanResults results;
  for (auto _ : state) {
    TCountingRunControl control;
    benchmark::DoNotOptimize(Scan2D(results, Request2D(), document, tables, control));
  }
  Evaluations(state, 10000);
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_Scan2D_100x100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Scan1D_BC_1000(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  TZWData document = ScanBenchDocument(false);
  document.bge.items[2] = ScanBenchConstituent("HCl", 1, 0, 79.1, -2.0, 5);
  TScanRequest request;
  request.variable1 = 2;
  request.from = 1;
  request.to = 60;
  request.steps = 1000;
  request.bufferCapacity = true;
  TSpeciesTables tables;
  TScanResults results;
  for (auto _ : state) {
    TCountingRunControl control;
    benchmark::DoNotOptimize(Scan1D(results, request, document, tables, control));
  }
  Evaluations(state, 2000);
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_Scan1D_BC_1000)->Unit(benchmark::kMillisecond);

// The equilibrium solves of the 2D scan without the rest of the evaluation: concentrations,
// constants and mobilities restored as the evaluator's refresh does, then the solve.
void BM_Scan2D_SolveOnly(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  TZWData copy = ScanBenchDocument(state.range(0) != 0);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(copy);
  const std::vector<TChargeValues> K = tables.K, mobility = tables.mobility;
  const TScanRequest r = Request2D();
  TEquilibriumState eq;
  for (auto _ : state) {
    for (int l = 0; l < 100; ++l)
      for (int j = 0; j < 100; ++j) {
        tables.conc[2] = r.from2 + (r.to2 - r.from2) * l / 99.0;
        tables.conc[1] = r.from + (r.to - r.from) * j / 99.0;
        tables.K = K;
        tables.mobility = mobility;
        benchmark::DoNotOptimize(EquilibriumIS(tables, true, eq, 0));
      }
  }
  Evaluations(state, 10000);
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_Scan2D_SolveOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
