// Speed of the 2D scan of bench_scan (100 x 100 points, MES, Tris and sodium with the
// correction) started by the parameter-scan window's Process command under the offscreen
// platform: the window's run control with the event processing after every point and the
// throttled progress, then the plot. Compare with BM_Scan2D_100x100/0 of bench_scan.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "engine/settings.h"
#include "model/document.h"
#include "offscreen_benchmarks.h"
#include "scan_document.h"
#include "ui/analysis/parameter_scan_window.h"

namespace {

void BM_GraphWindowScan2D_100x100(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  ZWData = ScanBenchDocument(false);
  TfmGraph window;
  window.show();
  window.FormActivate();
  window.cb2D->setChecked(true);
  window.cbVar->setCurrentIndex(3);
  window.cbVar2->setCurrentIndex(4);
  window.edFrom->setText("1");
  window.edTo->setText("50");
  window.edSteps->setText("100");
  window.edFrom2->setText("1");
  window.edTo2->setText("40");
  window.edSteps2->setText("100");
  for (auto _ : state) window.Process1Click();
  state.counters["dataReady"] = window.results.dataReady ? 1 : 0;
  state.counters["per_evaluation"] =
      benchmark::Counter(1e4 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_GraphWindowScan2D_100x100)->Unit(benchmark::kMillisecond);

// What the window's loop adds per point: the event processing alone, 10000 times.
void BM_GraphWindowProcessEvents10000(benchmark::State& state) {
  TfmGraph window;
  window.show();
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i) QCoreApplication::processEvents();
}
BENCHMARK(BM_GraphWindowProcessEvents10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
