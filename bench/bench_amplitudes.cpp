// Speed of the amplitudes window's Process on a 6-constituent BGE with 4 analytes: the zone
// amplitudes, one recalculated copy per zone for the pH responses, and the 50001-point trace.
// Run with --benchmark_repetitions=10 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <vector>

#include "../tests/engine/engine_fixtures.h"
#include "analysis/amplitude_trace.h"
#include "analysis/zone_amplitudes.h"
#include "engine/calculate_document.h"

namespace {

TZWData SixConstituentBGE() {
  TZWData doc = MakeDocument(
      {Bge("Acetic acid", 20, buffers::Acetate()), Bge("MES", 10, buffers::Mes()),
       Bge("Sodium", 10, buffers::Sodium()), Bge("Tris", 8, buffers::Tris()),
       Bge("Histidine", 5, buffers::Histidine()), Bge("Chloride", 2, buffers::Chloride())},
      {Analyte("Benzoate", buffers::Benzoate()), Analyte("Imidazole", buffers::Imidazole()),
       Analyte("Potassium", buffers::Potassium()), Analyte("Lithium", {{1, 14.0, 40.1}})},
      true);
  doc.eofMode = TZWData::eofMobilityGiven;
  doc.eofValue = 60;
  return doc;
}

// The BGE raised by 5 %, each analyte at 0.1 mM.
std::vector<double> Sample(const TZWData& doc) {
  std::vector<double> s = {0};
  for (const TConstituentB& b : doc.bge.items) s.push_back(b.c * 1.05);
  for (int i = 0; i < doc.analytes.Count(); ++i) s.push_back(0.1);
  return s;
}

struct TProcessBench {
  TProcessBench() {
    CalculateDocument(doc, true);
    results = settings.results;
  }
  TTestSettings settings;
  TZWData doc = SixConstituentBGE();
  TCalcResults results;  // the document's own verbose calculation
};

// What Process computes, with the window's defaults (resolution 50000, L = 1 mm, HVL-R, the
// conductivity signal over 0..60 min).
void BM_ProcessAmplitudes(benchmark::State& state) {
  TProcessBench bench;
  const std::vector<double> sample = Sample(bench.doc);
  TAmplitudeTraceSettings traceSettings;
  traceSettings.tmin = 0;
  traceSettings.tmax = 60;
  for (auto _ : state) {
    bench.settings.results = bench.results;
    TZoneAmplitudes zones = ComputeZoneAmplitudes(bench.doc, bench.settings.results, sample);
    ComputePHResponses(AmplitudeWorkingCopy(bench.doc), zones);
    const TAmplitudeTrace trace =
        BuildAmplitudeTrace(bench.doc, bench.settings.results, zones, traceSettings);
    benchmark::DoNotOptimize(trace.signal.data());
  }
}
BENCHMARK(BM_ProcessAmplitudes)->Unit(benchmark::kMillisecond);

// The pH responses alone, and as they would cost with the electropherogram of every copy
// synthesised.
void BM_PHResponses(benchmark::State& state) {
  TProcessBench bench;
  TZoneAmplitudes zones = ComputeZoneAmplitudes(bench.doc, bench.results, Sample(bench.doc));
  const TZWData copy = AmplitudeWorkingCopy(bench.doc);
  for (auto _ : state) {
    ComputePHResponses(copy, zones);
    benchmark::DoNotOptimize(zones.pHResponses.data());
  }
}
BENCHMARK(BM_PHResponses)->Unit(benchmark::kMillisecond);

void BM_PHResponsesWithSynthesis(benchmark::State& state) {
  TProcessBench bench;
  TZoneAmplitudes zones = ComputeZoneAmplitudes(bench.doc, bench.results, Sample(bench.doc));
  const TZWData copy = AmplitudeWorkingCopy(bench.doc);
  for (auto _ : state) {
    TZWData zone = copy;
    for (int q = 1; q <= zones.n; ++q) {
      for (int a = 1; a <= zones.n; ++a)
        zone.bge[a - 1].c = copy.bge[a - 1].c + zones.amplitudes[a][q];
      CalculateDocument(zone, false);
      benchmark::DoNotOptimize(zone.pH);
    }
  }
}
BENCHMARK(BM_PHResponsesWithSynthesis)->Unit(benchmark::kMillisecond);

// The trace alone at the default resolution.
void BM_AmplitudeTrace(benchmark::State& state) {
  TProcessBench bench;
  TZoneAmplitudes zones = ComputeZoneAmplitudes(bench.doc, bench.results, Sample(bench.doc));
  ComputePHResponses(AmplitudeWorkingCopy(bench.doc), zones);
  TAmplitudeTraceSettings traceSettings;
  traceSettings.tmax = 60;
  traceSettings.useHvlR = state.range(0) != 0;
  for (auto _ : state) {
    const TAmplitudeTrace trace =
        BuildAmplitudeTrace(bench.doc, bench.settings.results, zones, traceSettings);
    benchmark::DoNotOptimize(trace.signal.data());
  }
}
BENCHMARK(BM_AmplitudeTrace)->ArgName("hvlR")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
