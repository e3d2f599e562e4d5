// What the mixer tells an OSC peer: the value of each value address as the
// state stands (a fader as f 0..1 and as f dB, /mute and the buttons as
// i 0 or 1, /monitor/source as i 0..5), encoded by liblo. A view keeps, per
// peer, the value it last had of each address (sent to it, or set by it), so
// that a change goes out only on the addresses whose values differ for that
// peer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "osc/osc_addresses.h"

// One argument: f or i.
struct TOscValue {
  char Type = 'i';
  float Float = 0.0F;
  std::int32_t Int = 0;

  bool operator==(const TOscValue&) const = default;
};

// The value of a value address in State.
TOscValue OscValueOf(const TOscAddress& Address, const TMixerState& State);
// The datagram of one message: Path with Value (a query's answer, feedback).
std::string OscMessageBytes(std::string_view Path, const TOscValue& Value);

constexpr std::size_t kOscValueCount = 19;  // OscValueAddresses().size()

// What one peer has of every value address; nothing at first.
class TOscView {
public:
  // The messages for the addresses whose values in State differ from what
  // the peer has, in table order; the peer has them afterwards.
  std::vector<std::string> Changes(const TMixerState& State);
  // The peer set Address to its value in State itself.
  void Has(const TOscAddress& Address, const TMixerState& State);

private:
  std::array<std::optional<TOscValue>, kOscValueCount> FValues{};
};
