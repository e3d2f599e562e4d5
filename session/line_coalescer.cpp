/*
 * Keeps one slot per output and the time the line falls free; Take empties the slots, while only
 * RoundSent moves that time.
 */
#include "session/line_coalescer.h"

#include <algorithm>

void TLineCoalescer::Offer(TMixerOutput Output, int Position, int From) {
  FPending[static_cast<std::size_t>(Output)] = TOffer{Position, From};
}

bool TLineCoalescer::Pending() const {
  return std::any_of(FPending.begin(), FPending.end(), [](const std::optional<TOffer>& p) { return p.has_value(); });
}

TLineCoalescer::TClock::duration TLineCoalescer::Wait(TClock::time_point Now) const {
  return Now >= FLineFree ? TClock::duration::zero() : FLineFree - Now;
}

TLineCoalescer::TPending TLineCoalescer::Take() {
  TPending taken = FPending;
  FPending = {};
  return taken;
}

// Rounds add up: sent at 0 and 5 ms, two 25 ms rounds free the line at 50.
void TLineCoalescer::RoundSent(TClock::time_point Now) { FLineFree = std::max(FLineFree, Now) + FRoundTime; }
