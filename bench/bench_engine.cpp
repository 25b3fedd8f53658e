// Speed of the calculation engine on fixed documents. Run with
// --benchmark_repetitions=10 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <vector>

// The engine tests' document builders, buffer table and benchmark documents.
#include "../tests/engine/speed_documents.h"
#include "analysis/species_tables.h"
#include "engine/calculate_document.h"
#include "engine/electropherogram.h"
#include "engine/equilibrium.h"
#include "engine/settings.h"

namespace {

using speed_documents::SixConstituentBGE;
using speed_documents::TwoConstituentBGE;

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

// Arguments: the BGE (2: two constituents and 3 analytes, 6: six constituents and 10
// analytes) and the ionic-strength correction (0 off, 1 on).
TZWData Document(const benchmark::State& state) {
  const bool correction = state.range(1) != 0;
  return state.range(0) == 2 ? TwoConstituentBGE(correction) : SixConstituentBGE(correction);
}

void BGEArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bge", "correction"});
  for (int64_t bge : {2, 6})
    for (int64_t correction : {0, 1}) b->Args({bge, correction});
}

// The whole calculation with the synthesis, as the amplitudes window runs it on copies.
void BM_CalculateDocument(benchmark::State& state) {
  const TZWData doc = Document(state);
  for (auto _ : state) {
    TZWData copy = doc;
    benchmark::DoNotOptimize(CalculateDocument(copy, false));
  }
}
BENCHMARK(BM_CalculateDocument)->Apply(BGEArguments)->Unit(benchmark::kMillisecond);

// One scan point: the tables built once, then one evaluation per iteration.
void BM_EvaluateComposition(benchmark::State& state) {
  TZWData doc = Document(state);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  for (auto _ : state) benchmark::DoNotOptimize(tables.EvaluateComposition(doc, false));
}
BENCHMARK(BM_EvaluateComposition)->Apply(BGEArguments)->Unit(benchmark::kMicrosecond);

// The share of an evaluation spent in its equilibrium solve: per iteration one evaluation and,
// on a second set of tables refreshed as the evaluation refreshes them, the solve alone, timed
// side by side so that both see the same machine. Counters: solve and evaluation in us, share.
void BM_EquilibriumShare(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  TZWData doc = Document(state);
  TSpeciesTables tables, solveOnly;
  tables.BuildSpeciesTables(doc);
  solveOnly.BuildSpeciesTables(doc);
  const std::vector<TChargeValues> K = solveOnly.K, mobility = solveOnly.mobility;
  TEquilibriumState eq;
  Clock::duration solve{}, evaluation{};
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(tables.EvaluateComposition(doc, false));
    const Clock::time_point t1 = Clock::now();
    solveOnly.K = K;
    solveOnly.mobility = mobility;
    const Clock::time_point t2 = Clock::now();
    benchmark::DoNotOptimize(EquilibriumIS(solveOnly, doc.isCorrection, eq, solveUnchanged));
    const Clock::time_point t3 = Clock::now();
    evaluation += t1 - t0;
    solve += t3 - t2;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["solve_us"] = std::chrono::duration<double, std::micro>(solve).count() / n;
  state.counters["evaluation_us"] =
      std::chrono::duration<double, std::micro>(evaluation).count() / n;
  state.counters["share"] = std::chrono::duration<double>(solve).count() /
                            std::chrono::duration<double>(evaluation).count();
}
BENCHMARK(BM_EquilibriumShare)->Apply(BGEArguments)->Unit(benchmark::kMicrosecond);

}  // namespace
