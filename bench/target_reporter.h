// Google Benchmark's console report, followed by a summary that sets each
// headline figure beside its target: CPU time per iteration for the link and
// start-up benchmarks (the slider round as a ratio to the plain writes that
// are its floor), bytes per second for the decoder. A missed target is
// printed as such; nothing fails on it (the figures are for reading, not
// for a test). With repetitions the figure is the median of them. Relies
// on the benchmark names of this folder.
#pragma once

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace velquor::bench {

class TTargetReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Reports) override;
  void Finalize() override;

private:
  const double* FigureOf(const char* Benchmark) const;

  struct TFigure {
    std::string Name;
    double Value;  // microseconds of CPU time, or MB/s for a rate
  };
  std::vector<TFigure> FFigures;
};

}  // namespace velquor::bench
