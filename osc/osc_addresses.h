// The mixer's OSC address space, one table: what each address stands for
// and which of them a pattern reaches. The value addresses (faders in two
// units, mute, monitor source and its buttons) are reached by patterns and
// answer queries; the three addresses that do something other than set a
// value (subscribing, letting go, reloading the program) are reached only by
// their exact name, so that "/*" can never reload the processor's program.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "mixer/mixer_state.h"

struct TOscAddress {
  enum class TKind {
    Fader,          // f 0..1 (1 the top, +12 dB)
    Db,             // f dB, the nearest position
    Mute,           // 1 muted, 0 not
    MonitorSource,  // i 0..5
    MonitorButton,  // 1 = press (chooses Source)
    Subscribe,      // optional i reply port
    Unsubscribe,    // optional i reply port
    Reload,         // the processor's program again
  };
  std::string_view Path;
  TKind Kind;
  TMixerOutput Output = TMixerOutput::Ch1;   // Fader, Db
  std::int32_t Source = kMonitorSourceNone;  // MonitorButton

  // A value address: one that a pattern reaches and a query reads.
  bool IsValue() const { return Kind != TKind::Subscribe && Kind != TKind::Unsubscribe && Kind != TKind::Reload; }
};

// Every address, in the order of the table in the manual: the six faders,
// the six in dB, /mute, /monitor/source, the five buttons, /subscribe,
// /unsubscribe, /reload.
const std::vector<TOscAddress>& OscAddresses();
// The value addresses that show the mixer's state, in the same order: what a
// new subscriber is sent first and what every change is compared against.
const std::vector<const TOscAddress*>& OscValueAddresses();

// The addresses that Pattern reaches: an exact name reaches its address; a
// pattern (osc_pattern.h) reaches the value addresses it matches, in table
// order. Empty when it reaches none.
std::vector<const TOscAddress*> OscAddressesOf(std::string_view Pattern);

// The address of Output's fader, or of its value in dB.
const TOscAddress& OscFaderAddress(TMixerOutput Output);
const TOscAddress& OscDbAddress(TMixerOutput Output);
