/*
 * Keeps the latest position offered for each fader and paces the sending. Take empties the set and
 * books the line for one round, even with nothing pending; it does not check Wait, so the caller
 * must.
 */
#include "midi/midi_coalescer.h"

#include <algorithm>

void TMidiCoalescer::Offer(TMixerControl Fader, int Position) { FPending[FaderIndex(Fader)] = Position; }

bool TMidiCoalescer::Pending() const {
  return std::any_of(FPending.begin(), FPending.end(), [](const std::optional<int>& p) { return p.has_value(); });
}

TMidiCoalescer::TClock::duration TMidiCoalescer::Wait(TClock::time_point Now) const {
  return Now >= FLineFree ? TClock::duration::zero() : FLineFree - Now;
}

TMidiCoalescer::TPending TMidiCoalescer::Take(TClock::time_point Now) {
  TPending taken = FPending;
  FPending = {};
  RoundSent(Now);
  return taken;
}

// Line free at 30 ms, Now 20 ms and a round of 10 ms give 40 ms; an idle line counts from Now.
void TMidiCoalescer::RoundSent(TClock::time_point Now) { FLineFree = std::max(FLineFree, Now) + FRoundTime; }
