// The quantiles that the benchmarks report (medians, quartiles, the 99th
// percentile of a latency), computed one way for all of them: linear between
// the two ranks around the share, as most statistics tools do by default.
#pragma once

#include <vector>

namespace velquor::bench {

// The value below which Share (0 to 1) of Values lie, linear between the
// ranks around it; Values is taken by copy and sorted. NaN when Values is
// empty (nothing was measured).
double Quantile(std::vector<double> Values, double Share);

}  // namespace velquor::bench
