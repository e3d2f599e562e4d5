#include "bench/paired_ratio.h"

#include "bench/core_round.h"
#include "bench/quantile.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace velquor::bench {

namespace {

double ThreadCpuUs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

double TurnUs(const std::function<void()>& Run, int Runs) {
  const double start = ThreadCpuUs();
  for (int run = 0; run < Runs; ++run) Run();
  return (ThreadCpuUs() - start) / Runs;
}

}  // namespace

TPairedRatio MeasurePaired(const std::function<void()>& Figure, const std::function<void()>& Floor, int Pairs,
                           int RunsPerTurn) {
  Pairs = std::max(Pairs, kMinimumPairs);
  RunsPerTurn = std::max(RunsPerTurn, 1);
  // One turn of each first, unmeasured: caches, page faults, lazy set-up.
  TurnUs(Figure, 1);
  TurnUs(Floor, 1);
  std::vector<double> ratios, figures, floors;
  TCoreRound cores;
  for (int pair = 0; pair < Pairs; ++pair) {
    // Each pair on one core, the pairs round all of them.
    cores.Next();
    // Every other pair the floor goes first, so that neither half always
    // follows the other (and finds the caches, the line as the other left them).
    double figure, floor;
    if (pair % 2 == 0) {
      figure = TurnUs(Figure, RunsPerTurn);
      floor = TurnUs(Floor, RunsPerTurn);
    } else {
      floor = TurnUs(Floor, RunsPerTurn);
      figure = TurnUs(Figure, RunsPerTurn);
    }
    figures.push_back(figure);
    floors.push_back(floor);
    if (floor > 0.0) ratios.push_back(figure / floor);
  }
  TPairedRatio result;
  if (ratios.empty()) return result;
  result.Pairs = static_cast<int>(ratios.size());
  result.Median = Quantile(ratios, 0.5);
  result.LowQuartile = Quantile(ratios, 0.25);
  result.HighQuartile = Quantile(ratios, 0.75);
  result.FigureUs = Quantile(figures, 0.5);
  result.FloorUs = Quantile(floors, 0.5);
  result.Groups = FindRatioGroups(ratios);
  return result;
}

void ReportPaired(benchmark::State& State, const TPairedRatio& Ratio) {
  State.counters["ratio"] = Ratio.Median;
  State.counters["ratio_q1"] = Ratio.LowQuartile;
  State.counters["ratio_q3"] = Ratio.HighQuartile;
  State.counters["pairs"] = Ratio.Pairs;
  State.counters["figure_us"] = Ratio.FigureUs;
  State.counters["floor_us"] = Ratio.FloorUs;
  if (Ratio.Groups.Found) {
    State.counters["low_ratio"] = Ratio.Groups.LowMedian;
    State.counters["low_pairs"] = Ratio.Groups.LowPairs;
    State.counters["high_ratio"] = Ratio.Groups.HighMedian;
    State.counters["high_pairs"] = Ratio.Groups.HighPairs;
  }
  if (Ratio.Pairs == 0) State.SkipWithError("the floor took no time");
}

}  // namespace velquor::bench
