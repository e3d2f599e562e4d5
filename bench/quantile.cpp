/*
 * Sorts its own copy and interpolates at the fractional rank Share * (n - 1).
 */
#include "bench/quantile.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace velquor::bench {

double Quantile(std::vector<double> Values, double Share) {
  if (Values.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(Values.begin(), Values.end());
  const double rank = Share * static_cast<double>(Values.size() - 1);
  const auto below = static_cast<std::size_t>(rank);
  // Held at the last index for Share 1; 10, 20, 30, 40 at 0.25 give rank 0.75, so 17.5.
  const std::size_t above = std::min(below + 1, Values.size() - 1);
  return Values[below] + (Values[above] - Values[below]) * (rank - static_cast<double>(below));
}

}  // namespace velquor::bench
