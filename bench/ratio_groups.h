// Tells whether the ratios of a paired ratio's pairs fall into two groups
// far apart, and if so each group's median and size. On a virtual machine
// they do: a pair measured on a core that has the host to itself gives one
// ratio, a pair on a core whose host runs something else beside it another
// (the board's decoder loses far more there than a memchr scan), and the
// median of all pairs then moves with the share of the two between runs. The
// groups show it: the figure of each stays put while their shares move.
#pragma once

#include <vector>

namespace velquor::bench {

struct TRatioGroups {
  bool Found = false;       // two groups far enough apart and each big enough
  double LowMedian = 0.0;   // of the lower group
  int LowPairs = 0;
  double HighMedian = 0.0;  // of the upper group
  int HighPairs = 0;
};

// Splits Ratios where the two sides differ most (the split that leaves the
// least spread within each side, on a log scale). Two groups are found when
// the upper's median is at least 1.25 times the lower's and each holds a
// tenth of the pairs (three at least).
TRatioGroups FindRatioGroups(std::vector<double> Ratios);

}  // namespace velquor::bench
