#include "bench/target_reporter.h"

#include <cstdio>

namespace velquor::bench {

namespace {

constexpr double kMegabyte = 1e6;

struct TTarget {
  const char* Benchmark;
  const char* Figure;
  bool Rate;      // a throughput in MB/s that must exceed Limit; else CPU us below it
  double Limit;
};

const TTarget kTargets[] = {
    {"BM_SliderRound", "coefficient round, slider path (CPU us)", false, 250.0},
    {"BM_LinkRound", "coefficient round, link alone (CPU us)", false, 250.0},
    {"BM_LineFloor", "72 plain writes of a round (CPU us, the floor)", false, 0.0},
    {"BM_StartupStream", "start-up stream, link part (CPU us)", false, 2000.0},
    {"BM_WindowStartup", "whole window start-up (CPU us, no target)", false, 0.0},
    {"BM_BoardDecode", "board decoder + model (MB/s)", true, 200.0},
};

const TTarget* TargetOf(const std::string& Name) {
  for (const TTarget& target : kTargets)
    if (Name.rfind(target.Benchmark, 0) == 0) return &target;
  return nullptr;
}

}  // namespace

void TTargetReporter::ReportRuns(const std::vector<Run>& Reports) {
  ConsoleReporter::ReportRuns(Reports);
  for (const Run& run : Reports) {
    // With repetitions, the median stands for the benchmark.
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (run.error_occurred || !(median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))) continue;
    const TTarget* target = TargetOf(run.benchmark_name());
    if (!target) continue;
    double value = 0.0;
    if (target->Rate) {
      auto bytes = run.counters.find("bytes_per_second");
      if (bytes == run.counters.end()) continue;
      value = bytes->second.value / kMegabyte;
    } else {
      value = run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
              benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
    FFigures.push_back({run.benchmark_name(), value});
  }
}

void TTargetReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\n%-44s %12s %12s  %s\n", "figure", "measured", "target", "verdict");
  for (const TFigure& figure : FFigures) {
    const TTarget* target = TargetOf(figure.Name);
    if (target->Limit == 0.0) {
      std::printf("%-44s %12.1f %12s  -\n", target->Figure, figure.Value, "-");
      continue;
    }
    const bool met = target->Rate ? figure.Value > target->Limit : figure.Value < target->Limit;
    std::printf("%-44s %12.1f %11s%.0f  %s\n", target->Figure, figure.Value, target->Rate ? ">" : "<", target->Limit,
                met ? "met" : "MISSED");
  }
  std::fflush(stdout);
}

}  // namespace velquor::bench
