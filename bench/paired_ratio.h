// A ratio of two CPU times that can be trusted on a busy machine: the
// figure and its floor are measured by turns (figure, floor, floor, figure,
// figure, floor, ...), each turn on this thread's CPU clock, each pair on
// one core and the pairs round all the cores (bench/core_round.h says why),
// and the ratio is the median of the pairs' ratios, with their spread. A
// swing in what else the machine does then weighs on both halves of a pair
// alike, and one odd pair cannot move the median. Reported through a
// benchmark's counters, which the target reporter reads.
#pragma once

#include <benchmark/benchmark.h>
#include <functional>

#include "bench/ratio_groups.h"

namespace velquor::bench {

// At least this many pairs make a ratio.
constexpr int kMinimumPairs = 11;

struct TPairedRatio {
  int Pairs = 0;
  double Median = 0.0;      // of the pairs' ratios: the figure
  double LowQuartile = 0.0; // the spread: a quarter of the pairs lie below,
  double HighQuartile = 0.0;// a quarter above
  double FigureUs = 0.0;    // median CPU microseconds of one run of each
  double FloorUs = 0.0;
  TRatioGroups Groups;      // the pairs' two groups, where they fall into two
};

// Runs Figure and Floor by turns, Pairs times each (kMinimumPairs at
// least), each turn RunsPerTurn calls long.
TPairedRatio MeasurePaired(const std::function<void()>& Figure, const std::function<void()>& Floor, int Pairs,
                           int RunsPerTurn);

// Puts Ratio into State's counters: "ratio", "ratio_q1", "ratio_q3",
// "pairs", "figure_us", "floor_us", and where the pairs fall into two groups
// "low_ratio", "low_pairs", "high_ratio", "high_pairs".
void ReportPaired(benchmark::State& State, const TPairedRatio& Ratio);

}  // namespace velquor::bench
