#include "board/stream_bytes.h"

#include <algorithm>

void TByteTiming::Anchor(std::uint64_t Offset, double TimeNs) {
  if (FFirst < FAnchors.size()) {
    const double Earliest = this->TimeNs(Offset);
    // A read that came no later than the line allows adds nothing.
    if (TimeNs <= Earliest) return;
  }
  FAnchors.push_back({Offset, TimeNs});
}

void TByteTiming::ForgetBefore(std::uint64_t Offset) {
  // The last anchor at or before Offset still times Offset itself.
  while (FFirst + 1 < FAnchors.size() && FAnchors[FFirst + 1].Offset <= Offset) ++FFirst;
  if (FFirst > 1024 && FFirst * 2 > FAnchors.size()) {
    FAnchors.erase(FAnchors.begin(), FAnchors.begin() + static_cast<std::ptrdiff_t>(FFirst));
    FFirst = 0;
  }
}

double TByteTiming::TimeNs(std::uint64_t Offset) const {
  const auto Begin = FAnchors.begin() + static_cast<std::ptrdiff_t>(FFirst);
  auto After = std::upper_bound(Begin, FAnchors.end(), Offset,
                                [](std::uint64_t Wanted, const TAnchor& Anchor) { return Wanted < Anchor.Offset; });
  if (After == Begin) return static_cast<double>(Offset) * LineByteNs;
  const TAnchor& Anchor = *(After - 1);
  return Anchor.TimeNs + static_cast<double>(Offset - Anchor.Offset) * LineByteNs;
}
