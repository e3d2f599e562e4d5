// Keeps MIDI input from ever running ahead of the serial line. A fader box
// sends about 100 positions a second per fader, and one round of coefficients
// (which carries every fader) takes 25 ms on the line, so following each
// message would back the line up behind a sweep and block the window on its
// writes. Instead each fader keeps at most one pending position, the last
// one, and the pending positions go out together in one round once the
// previous round has had its time on the line; rounds that went out by other
// means (the mouse, a button) count too. So a sweep's last position reaches
// the board within two round times of the hand stopping. Plain state over a
// clock the caller passes in; one thread.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "midi/mixer_controls.h"

class TMidiCoalescer {
public:
  using TClock = std::chrono::steady_clock;
  using TPending = std::array<std::optional<int>, kMixerFaderCount>;

  // RoundTime: how long one round occupies the line.
  explicit TMidiCoalescer(TClock::duration RoundTime) : FRoundTime(RoundTime) {}

  // Fader should go to Position; it replaces what was pending for it.
  void Offer(TMixerControl Fader, int Position);
  bool Pending() const;
  // What is pending for Fader, if anything.
  std::optional<int> PendingFor(TMixerControl Fader) const { return FPending[FaderIndex(Fader)]; }
  // From Now until the pending positions may go: zero once the line is free.
  TClock::duration Wait(TClock::time_point Now) const;
  // The pending positions (cleared), for one round sent at Now. Call only
  // once Wait is zero.
  TPending Take(TClock::time_point Now);
  // A round went out at Now by other means: the next MIDI round waits for it.
  void RoundSent(TClock::time_point Now);

private:
  TClock::duration FRoundTime;
  TClock::time_point FLineFree{};  // when the rounds sent so far have left the line
  TPending FPending{};
};
