// What a page may ask of the mixer: one short text message per action, read
// strictly (ASCII words separated by single spaces, decimal numbers without
// sign or leading zeros, nothing after the last word):
//   "fader I P"   fader I (0 = Ch. 1 .. 5 = Monitor) to slider position P (0..1000)
//   "monitor S"   monitor source S (1..4 a channel, 5 the mix)
//   "mute on", "mute off"
//   "reload"      the mixing program again
// Anything else is not a command. No message names a file, a port or
// anything to run: the words map onto the mixer's own actions only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "mixer/mixer_state.h"

struct TRemoteCommand {
  enum class TKind { Fader, Monitor, Mute, Reload };
  TKind Kind = TKind::Reload;
  TMixerOutput Output = TMixerOutput::Ch1;  // Fader
  int Position = 0;                         // Fader
  std::int32_t MonitorSource = 0;           // Monitor
  bool Muted = false;                       // Mute
};

// The command that Text says, or nothing when it is not one (any byte
// outside the grammar, a value out of range).
std::optional<TRemoteCommand> ParseRemoteCommand(std::string_view Text);
