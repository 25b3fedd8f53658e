// Speed of the parameter-scan window's companions: the pattern search of the imaginary-part
// maximisation, the graph file, the colour map. Run with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../tests/engine/complex_bge_fixture.h"
#include "analysis/colour_map.h"
#include "analysis/imaginary_max.h"
#include "analysis/species_tables.h"
#include "engine/run_control.h"
#include "files/graph_file.h"

namespace {

// The pattern search to its end from the maximum of a 1D scan of AmphA (0..100 mM, 1 mM steps).
void BM_PatternSearch(benchmark::State& state) {
  TTestSettings settings;
  const int n = static_cast<int>(state.range(0));
  const TZWData document = ComplexBge(n);
  TSpeciesTables tables;
  TZWData copy = document;
  tables.BuildSpeciesTables(copy);
  // The strict comparison from 0 keeps the first of equal maxima; with no positive imaginary part
  // the search starts from 0 mM.
  double imMax = 0, imMaxPos = 0;
  for (int i = 0; i <= 100; ++i) {
    copy.bge[0].c = i;
    // Must precede MaxImaginaryPart, which takes no argument and so reads what the latest
    // evaluation left behind.
    tables.EvaluateComposition(copy, false);
    if (MaxImaginaryPart() > imMax) {
      imMax = MaxImaginaryPart();
      imMaxPos = i;
    }
  }
  // Taken from document, since the scan has left copy.bge[0].c at 100.
  std::vector<double> start;
  for (const TConstituentB& b : document.bge.items) start.push_back(b.c);
  start[0] = imMaxPos;
  TImMaxResult r;
  for (auto _ : state) {
    TCountingRunControl control;
    r = MaximizeImaginaryPart(document, tables, start, imMax, TImMaxSettings(), control);
    benchmark::DoNotOptimize(r.best);
  }
  state.counters["passes"] = r.passes;
  state.counters["evaluations"] = static_cast<double>(r.evaluations);
  // Total evaluations over measured time, inverted: 20000 evaluations in 0.2 s give 1e-5 s each,
  // or 10 us. Multiplying by the iterations assumes that every run takes as many evaluations as
  // the last.
  state.counters["us_per_evaluation"] = benchmark::Counter(
      static_cast<double>(r.evaluations) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PatternSearch)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond);

// A 100 x 100 2D scan with N = 3: Q = 10 arrays of 100 points in each of 100 layers.
TGraphFileData Scan2D() {
  TGraphFileData d;
  d.count = 3;
  d.enable2D = true;
  d.steps = 100;
  d.steps2 = 100;
  d.steps2Alloc = 100;
  d.dataReady = true;
  d.variable1 = 1;
  d.variable2 = 2;
  d.imMaxVariable = 1;
  d.graphItem = 9;
  d.layerItem = 0;
  // Array k occupies 100 consecutive values, so its value i sits at (k - 1) * 100 + i - 1; array
  // 4, the plain ramp 1..100, starts at index 300.
  const auto block = [](int layer) {
    std::vector<double> v;
    for (int k = 1; k <= 10; ++k)
      for (int i = 1; i <= 100; ++i) v.push_back(k == 4 ? i : std::sin(layer + 0.01 * i * k));
    return v;
  };
  d.results1D = block(1);
  for (int l = 1; l <= 100; ++l) {
    const std::vector<double> b = block(l);
    d.results2D.insert(d.results2D.end(), b.begin(), b.end());
    d.layerValues.push_back(l);
  }
  return d;
}

// The process id keeps benchmark processes running at the same time from sharing a file.
std::string BenchFile() {
  return (std::filesystem::temp_directory_path() /
          ("zw-bench-graph-" + std::to_string(::getpid()) + ".zwg"))
      .string();
}

void BM_WriteGraphFile(benchmark::State& state) {
  const TGraphFileData d = Scan2D();
  const std::string path = BenchFile();
  for (auto _ : state)
    if (!WriteGraphFile(path, d)) {
      state.SkipWithError("the file was not written");
      // SkipWithError only marks the run as failed; leaving the loop takes the break.
      break;
    }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteGraphFile)->Unit(benchmark::kMillisecond);

void BM_ReadGraphFile(benchmark::State& state) {
  const std::string path = BenchFile();
  WriteGraphFile(path, Scan2D());
  for (auto _ : state) {
    // Declared inside the loop, so each read starts from a fresh object and its allocations are
    // timed.
    TGraphFileData d;
    // The 3 matches the count Scan2D stores, and 100 layers of 10 arrays of 100 points make the
    // 100000 values.
    if (ReadGraphFile(path, 3, d) != TGraphReadStatus::ok || d.results2D.size() != 100000) {
      state.SkipWithError("the file was not read");
      break;
    }
    benchmark::DoNotOptimize(d.results2D.data());
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadGraphFile)->Unit(benchmark::kMillisecond);

// The pixels of a 1000 x 1000 2D result, about a third of the points complex.
void BM_ColourMapPixels(benchmark::State& state) {
  const int points = 1000, layers = 1000;
  // The input keeps raw pointers into these rows, so they must outlive it, and each row is filled
  // before its data() is taken because growth could move it.
  std::vector<std::vector<double>> re(layers), im(layers);
  TColourMapInput input;
  input.points = points;
  for (int l = 0; l < layers; ++l) {
    for (int j = 0; j < points; ++j) {
      re[l].push_back(std::cos(0.01 * j + 0.02 * l) * 30);
      // Positive only where the sine exceeds 0.5, from 30 to 150 degrees, which is a third of a
      // period; elsewhere it is 0 or less, down to -0.5.
      im[l].push_back(std::max(0.0, std::sin(0.013 * j - 0.011 * l)) - 0.5);
    }
    input.re.push_back(re[l].data());
    input.im.push_back(im[l].data());
  }
  const TColourRanges ranges = ComputeColourRanges(input, false, 2.0);
  for (auto _ : state) {
    const TColourMapImage image = ColourMapPixels(input, ranges, TColourPalette(), 1e-9, false);
    benchmark::DoNotOptimize(image.rgb.data());
  }
}
BENCHMARK(BM_ColourMapPixels)->Unit(benchmark::kMillisecond);

}  // namespace
