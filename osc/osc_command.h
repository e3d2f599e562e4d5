// What one OSC message asks of the mixer, read from an address of the table
// and the message's arguments. A value address without arguments is a query;
// with them, its first argument is the value (further ones are ignored):
// a fader's 0..1 or dB to the nearest position (mixer/fader_law.h, clamped
// into range), /mute's 1 or 0 (any number other than 0 mutes; T and F too),
// /monitor/source's whole number 0..5, a monitor button's 1 (a press; 0, the
// release, does nothing). /subscribe and /unsubscribe take an optional reply
// port (i 1..65535). A value that is not a number, a NaN, a source out of
// range, a port out of range: no command. Pure function.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "osc/osc_addresses.h"
#include "osc/osc_packet.h"

struct TOscCommand {
  enum class TKind {
    Query,          // answer the address's value to the sender
    Fader,          // Output to Position
    Mute,           // Muted
    MonitorSource,  // Source (kMonitorSourceNone .. kMonitorSourceMix)
    Release,        // a button let go: nothing to do
    Subscribe,      // ReplyPort, or the sender's own port
    Unsubscribe,
    Reload,
  };
  TKind Kind = TKind::Query;
  TMixerOutput Output = TMixerOutput::Ch1;
  int Position = 0;
  bool Muted = false;
  std::int32_t Source = kMonitorSourceNone;
  std::optional<std::uint16_t> ReplyPort;
};

std::optional<TOscCommand> ReadOscCommand(const TOscAddress& Address, const std::vector<TOscArgument>& Arguments);
