#pragma once
// The main of a window benchmark: the windows need an application object, here on the offscreen
// platform, and the benchmark library's own main would not create one.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

inline int RunOffscreenBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
