// The composition evaluator against its form before the charge balance was decided by its sign
// first, the powers of cH were shared in the form step and the system matrix and the
// Onsager-Fuoss sums left out the ions without concentration (the frozen copy in
// tests/analysis/evaluator_reference.h). Each benchmark first checks that both give the same
// bits. Run with
//   --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true
//   --benchmark_report_aggregates_only=true
// for medians; impl:0 is the earlier evaluator, impl:1 the product.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/analysis/evaluator_reference.h"
#include "../tests/engine/speed_documents.h"
#include "point_bits.h"
#include "analysis/species_tables.h"
#include "engine/equilibrium.h"
#include "engine/settings.h"
#include "model/document.h"

namespace {

namespace sd = speed_documents;

// Acetic acid and sodium with 100 analytes: the ten of the speed documents ten times over.
TZWData HundredAnalytes(bool correction) {
  const std::vector<TConstituentA> ten = sd::Analytes(10);
  std::vector<TConstituentA> analytes;
  for (int copy = 0; copy < 10; ++copy)
    for (TConstituentA a : ten) {
      a.SetName(a.name + " " + std::to_string(copy));
      analytes.push_back(a);
    }
  return sd::WithEOF(MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("Sodium", 10, buffers::Sodium())},
      analytes, correction));
}

// document: 3 (the scan BGE, 3 analytes), 6 (six constituents, 10 analytes) or 2 (two
// constituents, 100 analytes).
TZWData Document(int64_t which, bool correction) {
  if (which == 6) return sd::SixConstituentBGE(correction);
  if (which == 2) return HundredAnalytes(correction);
  return sd::ScanBGE(correction);
}

void EvaluateArguments(benchmark::internal::Benchmark* b) {
  b->ArgNames({"bge", "correction", "impl"});
  for (int64_t bge : {3, 6, 2})
    for (int64_t correction : {1, 0})
      for (int64_t impl : {0, 1}) b->Args({bge, correction, impl});
}

// One evaluation per iteration, the tables built once.
void BM_EvaluateComposition(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  TZWData doc = Document(state.range(0), state.range(1) != 0);
  const bool product = state.range(2) != 0;
  TZWData other = doc;
  reference::TEvaluator earlier(doc);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  earlier.Evaluate(other);
  const TPointBits before = BitsOf(other);
  tables.EvaluateComposition(doc, false);
  if (!SameBits(before, BitsOf(doc))) state.SkipWithError("the evaluations differ in a bit");
  for (auto _ : state)
    benchmark::DoNotOptimize(product ? tables.EvaluateComposition(doc, false)
                                     : earlier.Evaluate(doc));
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_EvaluateComposition)->Apply(EvaluateArguments)->Unit(benchmark::kMicrosecond);

// One equilibrium solve with the correction (the activity passes and the Onsager-Fuoss
// correction), the constants and mobilities restored before each.
void BM_EquilibriumSolve(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  const bool product = state.range(1) != 0;
  const TEquilibriumTables base = TablesOf(Document(state.range(0), true));
  TEquilibriumTables a = base, b = base;
  reference::TWork work;
  TEquilibriumState sa, sb;
  EquilibriumIS(a, true, sa, solveUnchanged);
  reference::EquilibriumIS(b, work, true, sb, solveUnchanged);
  bool same = SameBits(sa.cH, sb.cH) && SameBits(sa.uH, sb.uH) && SameBits(sa.IS, sb.IS);
  for (int32_t i = 1; i <= a.count; ++i)
    for (int32_t z = a.chargeMin[i]; z <= a.chargeMax[i]; ++z)
      same = same && SameBits(a.mobility[i][z], b.mobility[i][z]) &&
             SameBits(a.formConc[i][z], b.formConc[i][z]);
  if (!same) state.SkipWithError("the solves differ in a bit");
  for (auto _ : state) {
    a.K = base.K;
    a.mobility = base.mobility;
    benchmark::DoNotOptimize(product ? EquilibriumIS(a, true, sa, solveUnchanged)
                                     : reference::EquilibriumIS(a, work, true, sa, solveUnchanged));
  }
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_EquilibriumSolve)
    ->ArgNames({"bge", "impl"})
    ->ArgsProduct({{3, 6, 2}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// A 100 x 100 scan of the 3-constituent BGE with correction and 3 analytes, the whole grid per
// iteration; every point is checked bit for bit first.
void BM_Scan100x100(benchmark::State& state) {
  constexpr int n = 100;
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  const bool product = state.range(0) != 0;
  TZWData doc = sd::ScanBGE(true), other = doc;
  reference::TEvaluator earlier(doc);
  TSpeciesTables tables;
  tables.BuildSpeciesTables(doc);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      sd::SetScanPoint(doc, i, j, n);
      sd::SetScanPoint(other, i, j, n);
      earlier.Evaluate(other);
      const TPointBits before = BitsOf(other);
      tables.EvaluateComposition(doc, false);
      if (!SameBits(before, BitsOf(doc))) state.SkipWithError("the scans differ in a bit");
    }
  for (auto _ : state) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        sd::SetScanPoint(doc, i, j, n);
        benchmark::DoNotOptimize(product ? tables.EvaluateComposition(doc, false)
                                         : earlier.Evaluate(doc));
      }
  }
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_Scan100x100)->ArgName("impl")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
