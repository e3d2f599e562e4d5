// Entry of the benchmarks: a QApplication on the offscreen platform (the
// mixer window is a real widget), then every benchmark, reported with its
// target beside it.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "bench/target_reporter.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  velquor::bench::TTargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
