// Keeps the surfaces that offer positions (MIDI, the web page, OSC) from ever
// running ahead of the serial line. A fader box sends about 100 positions a
// second per fader, and one round of coefficients (which carries every fader)
// takes 25 ms on the line, so following each message would back the line up
// behind a sweep and block the user-interface thread on its writes. Instead
// each fader keeps at most one pending position, the last one offered (with
// the surface that offered it), and the pending positions go out together in
// one round once the previous round has had its time on the line. Every
// round counts, whoever sent it (a mouse, a button, a scene). So a sweep's
// last position reaches the board within two round times of the hand
// stopping. Plain state over a clock that the caller passes in; one thread.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "mixer/mixer_state.h"

class TLineCoalescer {
public:
  using TClock = std::chrono::steady_clock;
  struct TOffer {
    int Position = 0;
    int From = 0;  // the surface that offered it
    bool operator==(const TOffer&) const = default;
  };
  using TPending = std::array<std::optional<TOffer>, kMixerOutputCount>;

  // One round of coefficients on the line: 288 bytes at 115200 baud, ten
  // bit times a byte.
  static constexpr TClock::duration kRoundTime = std::chrono::milliseconds(25);

  // RoundTime: how long one round occupies the line.
  explicit TLineCoalescer(TClock::duration RoundTime = kRoundTime) : FRoundTime(RoundTime) {}

  // Output should go to Position, as From asks; it replaces what was pending for it.
  void Offer(TMixerOutput Output, int Position, int From);
  // Output's pending position is dropped (a later action set that fader).
  void Drop(TMixerOutput Output) { FPending[static_cast<std::size_t>(Output)].reset(); }
  bool Pending() const;
  // What is pending for Output, if anything.
  std::optional<TOffer> PendingFor(TMixerOutput Output) const { return FPending[static_cast<std::size_t>(Output)]; }
  // From Now until the pending positions may go: zero once the line is free.
  TClock::duration Wait(TClock::time_point Now) const;
  // The pending positions, cleared. Their round is counted by RoundSent.
  TPending Take();
  // A round went out at Now: the next one waits until it has left the line.
  void RoundSent(TClock::time_point Now);

private:
  TClock::duration FRoundTime;
  TClock::time_point FLineFree{};  // when the rounds sent so far have left the line
  TPending FPending{};
};
