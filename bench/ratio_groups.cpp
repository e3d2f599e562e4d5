/*
 * Sorts the ratios, tries each cut of the sorted list and keeps the one whose sides' mean
 * logarithms differ most, weighted by size. Size and distance checks then decide whether the two
 * sides count as groups.
 */
#include "bench/ratio_groups.h"

#include <algorithm>
#include <cmath>

#include "bench/quantile.h"

namespace velquor::bench {

namespace {

constexpr double kApart = 1.25;
constexpr double kSmallestShare = 0.1;
constexpr int kSmallestGroup = 3;

}  // namespace

TRatioGroups FindRatioGroups(std::vector<double> Ratios) {
  TRatioGroups groups;
  std::sort(Ratios.begin(), Ratios.end());
  const int count = static_cast<int>(Ratios.size());
  // 11 ratios ask for 3 a side, 45 ask for 5 (4.5 rounded up).
  const int smallest = std::max(kSmallestGroup, static_cast<int>(std::ceil(kSmallestShare * count)));
  // After the sort the front is the smallest, so this one test keeps log() to positive values.
  if (count < 2 * smallest || Ratios.front() <= 0.0) return groups;
  std::vector<double> logs(Ratios.size());
  std::transform(Ratios.begin(), Ratios.end(), logs.begin(), [](double ratio) { return std::log(ratio); });
  // The split with the most spread between the sides is the one with the
  // least within them: weight of each side times the squared gap of their means.
  double total = 0.0;
  for (double value : logs) total += value;
  double below = 0.0, best = -1.0;
  int split = 0;
  for (int size = 1; size < count; ++size) {
    below += logs[static_cast<std::size_t>(size - 1)];
    const double lowMean = below / size, highMean = (total - below) / (count - size);
    const double between = static_cast<double>(size) * (count - size) * (highMean - lowMean) * (highMean - lowMean);
    // Equal ratios tie near 0, and the size check below turns away a lopsided cut.
    if (between > best) {
      best = between;
      split = size;
    }
  }
  if (split < smallest || count - split < smallest) return groups;
  const std::vector<double> low(Ratios.begin(), Ratios.begin() + split), high(Ratios.begin() + split, Ratios.end());
  groups.LowMedian = Quantile(low, 0.5);
  groups.HighMedian = Quantile(high, 0.5);
  groups.LowPairs = split;
  groups.HighPairs = count - split;
  // Medians and sizes are filled in even when this is false, so readers must check Found first.
  groups.Found = groups.HighMedian >= kApart * groups.LowMedian;
  return groups;
}

}  // namespace velquor::bench
