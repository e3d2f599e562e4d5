// Google Benchmark's console report, followed by a summary that sets each
// headline figure beside its target: CPU time per iteration for the link and
// start-up benchmarks, bytes per second for the decoder, and the ratios of a
// figure to its floor (the slider round to the plain writes, the decoder to
// a memchr scan of the same bytes, --decode with a line per frame to
// --decode --json), each the median of pairs measured by turns, with its
// quartiles; only the median is held to the target. A missed target is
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
    double Value;  // microseconds of CPU time, MB/s for a rate, or a paired ratio's median
    double CpuUs;  // microseconds of CPU time an iteration
    double Low = 0.0, High = 0.0;  // a paired ratio's quartiles
    int Pairs = 0;
    // Where the pairs fell into two groups far apart: each one's median and size.
    double LowGroup = 0.0, HighGroup = 0.0;
    int LowPairs = 0, HighPairs = 0;
  };
  std::vector<TFigure> FFigures;
};

}  // namespace velquor::bench
