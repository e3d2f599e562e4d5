// What a MIDI device was last sent of the mixer: its motor faders'
// positions, the monitor source its SELECT LEDs show and its MUTE LED. The
// surface sends the device only what differs from it, so that a round that
// leaves a fader where it was (the second notification of a key press, the
// end of a drag) moves no motor again. A value is unknown until it is sent,
// and again whenever the device may have changed it by itself (a hand on a
// fader, a port that went away). Plain state, one per device.
#pragma once

#include <array>
#include <optional>

#include "midi/mixer_controls.h"

class TShownState {
public:
  // True when Position differs from what the fader at Index last showed (or
  // that is unknown); it is kept as shown then.
  bool Show(TMixerControl Fader, int Position);
  bool ShowMonitorSource(int Source);
  bool ShowMuted(bool Muted);
  // The device's fader stands where a hand put it, Position.
  void HandMoved(TMixerControl Fader, int Position) { FFaders[FaderIndex(Fader)] = Position; }
  // What the fader shows is unknown (a hand holds it).
  void Forget(TMixerControl Fader) { FFaders[FaderIndex(Fader)].reset(); }
  // Everything unknown.
  void ForgetAll() { *this = TShownState(); }
  // The device was sent the whole of Picture.
  void ShowAll(const TMixerState& Picture);

private:
  std::array<std::optional<int>, kMixerFaderCount> FFaders{};
  std::optional<int> FMonitorSource;
  std::optional<bool> FMuted;
};
