// Google Benchmark's console report, followed by a summary that sets each
// headline figure beside its target: CPU time per iteration for the link and
// start-up benchmarks (the slider round as a ratio to the plain writes that
// are its floor), bytes per second for the decoder (and its CPU time as a
// ratio to a memchr scan of the same bytes), --decode with a line per frame
// as a ratio to --decode --json. A missed target is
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
  struct TFigure {
    std::string Name;
    double Value;  // microseconds of CPU time, or MB/s for a rate
    double CpuUs;  // microseconds of CPU time an iteration, for the ratios to floors
  };
  const double* CpuOf(const char* Benchmark) const;
  // Prints the line "its ratio to the floor": Figure's CPU time over Floor's.
  void PrintFloorRatio(const TFigure& Figure, const char* Floor, double Limit) const;
  std::vector<TFigure> FFigures;
};

}  // namespace velquor::bench
