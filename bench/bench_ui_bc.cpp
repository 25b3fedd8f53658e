// Speed of the buffer-capacity search through its window under the offscreen platform: the
// search of bench_bc (8000 compositions) started by Process, with the window's run control,
// its event processing after every point and the result lines appended to reResults.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>

#include <QPlainTextEdit>
#include <QString>

#include "bc_search_document.h"
#include "model/document.h"
#include "offscreen_benchmarks.h"
#include "ui/analysis/buffer_capacity_window.h"

namespace {

void BM_BCWindow8000(benchmark::State& state) {
  TDefaultCalcSettings settings;
  SetCalcSettings(&settings);
  ZWData = BCBenchDocument();
  TfmBC window;
  window.show();
  window.FormActivate();
  std::vector<TBCRow> rows = BCRowsOf(ZWData, false);
  SetBCBenchRows(rows);
  for (int r = 1; r <= 2; ++r) {
    const TBCRow& row = rows[static_cast<std::size_t>(r) - 1];
    window.SetCell(1, r, QString::number(row.c0));
    window.SetCell(2, r, QString::number(row.cMax));
    window.SetCell(3, r, QString::number(row.steps));
  }
  int lines = 0;
  for (auto _ : state) {
    window.bnProcessClick();
    lines = window.reResults->document()->blockCount();
  }
  state.counters["points"] = static_cast<double>(window.search.points);
  state.counters["lines"] = lines;
  SetCalcSettings(nullptr);
}
BENCHMARK(BM_BCWindow8000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }
