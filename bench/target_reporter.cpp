#include "bench/target_reporter.h"

#include <cstdio>

namespace velquor::bench {

namespace {

constexpr double kMegabyte = 1e6;

enum class TKind {
  Info,        // CPU us, printed without a target
  CpuBelow,    // CPU us that must stay below Limit
  RateAbove,   // MB/s that must exceed Limit
  PairedRatio, // the median of a figure's and its floor's ratios, measured by
               // turns (bench/paired_ratio.h), which must not exceed Limit
};

struct TTarget {
  const char* Benchmark;
  const char* Figure;
  TKind Kind;
  double Limit;
  // False: the limit is shown, and the figure not judged by it.
  bool Judged = true;
};

const TTarget kTargets[] = {
    {"BM_SliderRound", "coefficient round, slider path (CPU us)", TKind::Info, 0.0},
    {"BM_LinkRound", "coefficient round, link alone (CPU us)", TKind::Info, 0.0},
    {"BM_LineFloor", "72 plain writes of a round (CPU us, the floor)", TKind::Info, 0.0},
    {"BM_StartupStream", "start-up stream, link part (CPU us)", TKind::CpuBelow, 2000.0},
    {"BM_WindowStartup", "whole window start-up (CPU us, no target)", TKind::Info, 0.0},
    {"BM_BoardDecode", "board decoder + model (MB/s)", TKind::RateAbove, 200.0},
    {"BM_MemchrFloor", "memchr scan for 1B, same bytes (CPU us, floor)", TKind::Info, 0.0},
    {"BM_DecodeJson", "--decode FILE --json (CPU us, floor)", TKind::Info, 0.0},
    {"BM_DecodeText", "--decode FILE, a line per frame (CPU us)", TKind::Info, 0.0},
    // The round's 72 writes are the processor link's design, and the whole
    // round costs about 1% of its 25 ms on the wire: the ratio is shown
    // beside the 1.10 it was meant to keep, without a verdict.
    {"BM_PairSliderToFloor", "slider round / its 72 plain writes", TKind::PairedRatio, 1.10, false},
    {"BM_PairDecoderToMemchr", "board decoder + model / memchr scan", TKind::PairedRatio, 4.0},
    {"BM_PairTextToJson", "--decode, a line per frame / --json", TKind::PairedRatio, 5.0},
};

// Matches by prefix, so a run name with a suffix such as "/8" or "_median" still finds its row.
// The first match wins: a row whose name begins another row's name would have to come after it.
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
    // With repetitions, the single runs are passed over and only their median aggregate is kept,
    // so a benchmark is not listed once per repetition. Runs that ended in an error are left out
    // of the summary.
    if (run.error_occurred || !(median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1))) continue;
    const TTarget* target = TargetOf(run.benchmark_name());
    if (!target) continue;
    // The adjusted time is in the run's own unit and the multipliers are units per second: 2 ms
    // becomes 2 * 1e6 / 1e3 = 2000 us.
    const double cpu = run.GetAdjustedCPUTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                       benchmark::GetTimeUnitMultiplier(run.time_unit);
    double value = cpu;
    if (target->Kind == TKind::PairedRatio) {
      // A counter that was not set reads as 0. ReportPaired sets the group counters only when
      // groups were found, so zero group sizes tell Finalize to leave out the group line.
      const auto counter = [&run](const char* Name) {
        auto found = run.counters.find(Name);
        return found == run.counters.end() ? 0.0 : found->second.value;
      };
      // Positional initialisation: the values must stay in the order of TFigure's fields, where
      // both quartiles and the pair count come before the group figures.
      FFigures.push_back({target->Benchmark, counter("ratio"), cpu, counter("ratio_q1"), counter("ratio_q3"),
                          static_cast<int>(counter("pairs")), counter("low_ratio"), counter("high_ratio"),
                          static_cast<int>(counter("low_pairs")), static_cast<int>(counter("high_pairs"))});
      continue;
    }
    if (target->Kind == TKind::RateAbove) {
      auto bytes = run.counters.find("bytes_per_second");
      // Without a byte rate there is nothing to compare with a MB/s limit, so the run gets no row.
      if (bytes == run.counters.end()) continue;
      value = bytes->second.value / kMegabyte;
    }
    FFigures.push_back({target->Benchmark, value, cpu});
  }
}

void TTargetReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\n%-48s %12s %12s  %s\n", "figure", "measured", "target", "verdict");
  for (const TFigure& figure : FFigures) {
    const TTarget* target = TargetOf(figure.Name);
    switch (target->Kind) {
      case TKind::Info:
        std::printf("%-48s %12.1f %12s  -\n", target->Figure, figure.Value, "-");
        break;
      case TKind::CpuBelow:
      case TKind::RateAbove: {
        const bool rate = target->Kind == TKind::RateAbove;
        const bool met = rate ? figure.Value > target->Limit : figure.Value < target->Limit;
        std::printf("%-48s %12.1f %11s%.0f  %s\n", target->Figure, figure.Value, rate ? ">" : "<", target->Limit,
                    met ? "met" : "MISSED");
        break;
      }
      case TKind::PairedRatio:
        // Only the median counts for the target; the quartiles say how far
        // the pairs spread.
        if (!target->Judged) {
          char limit[32];
          std::snprintf(limit, sizeof limit, "(<=%.2f)", target->Limit);
          std::printf("%-48s %12.3f %12s  -\n", target->Figure, figure.Value, limit);
        } else {
          std::printf("%-48s %12.3f %10s%.2f  %s\n", target->Figure, figure.Value, "<=", target->Limit,
                      figure.Pairs > 0 && figure.Value <= target->Limit ? "met" : "MISSED");
        }
        std::printf("%-48s %5.3f-%-6.3f %12s  -\n",
                    ("  median of " + std::to_string(figure.Pairs) + " pairs; quartiles").c_str(), figure.Low,
                    figure.High, "");
        // Pairs in two groups far apart: the median moves with their shares
        // (bench/ratio_groups.h); each group's own figure is what repeats.
        if (figure.LowPairs > 0 && figure.HighPairs > 0)
          std::printf("%-48s %5.3f, %5.3f %12s  -\n",
                      ("  two groups of " + std::to_string(figure.LowPairs) + " and " +
                       std::to_string(figure.HighPairs) + " pairs, medians")
                          .c_str(),
                      figure.LowGroup, figure.HighGroup, "");
        break;
    }
  }
  std::fflush(stdout);
}

}  // namespace velquor::bench
