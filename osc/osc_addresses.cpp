/*
 * Builds the address table once, on first use, and a second list of pointers to the rows that hold
 * a value. The lookups return references or pointers into that one table, which is not changed
 * afterwards, so they stay valid and can be compared by identity, as osc_feedback.cpp does.
 * Building the list calls OscAddresses(), so the table exists before anything points into it.
 */
#include "osc/osc_addresses.h"

#include <cstddef>

#include "osc/osc_pattern.h"

namespace {

using TKind = TOscAddress::TKind;

// The first 19 rows are the value addresses. kOscValueCount in osc_feedback.h has to match their
// number, because a view has only that many slots. The Ch1 in the button rows merely fills the
// place before Source.
std::vector<TOscAddress> MakeTable() {
  return {
      {"/ch/1/fader", TKind::Fader, TMixerOutput::Ch1},
      {"/ch/2/fader", TKind::Fader, TMixerOutput::Ch2},
      {"/ch/3/fader", TKind::Fader, TMixerOutput::Ch3},
      {"/ch/4/fader", TKind::Fader, TMixerOutput::Ch4},
      {"/sum/fader", TKind::Fader, TMixerOutput::Sum},
      {"/mon/fader", TKind::Fader, TMixerOutput::Mon},
      {"/ch/1/db", TKind::Db, TMixerOutput::Ch1},
      {"/ch/2/db", TKind::Db, TMixerOutput::Ch2},
      {"/ch/3/db", TKind::Db, TMixerOutput::Ch3},
      {"/ch/4/db", TKind::Db, TMixerOutput::Ch4},
      {"/sum/db", TKind::Db, TMixerOutput::Sum},
      {"/mon/db", TKind::Db, TMixerOutput::Mon},
      {"/mute", TKind::Mute},
      {"/monitor/source", TKind::MonitorSource},
      {"/monitor/1", TKind::MonitorButton, TMixerOutput::Ch1, kMonitorSourceCh1},
      {"/monitor/2", TKind::MonitorButton, TMixerOutput::Ch1, kMonitorSourceCh2},
      {"/monitor/3", TKind::MonitorButton, TMixerOutput::Ch1, kMonitorSourceCh3},
      {"/monitor/4", TKind::MonitorButton, TMixerOutput::Ch1, kMonitorSourceCh4},
      {"/monitor/mix", TKind::MonitorButton, TMixerOutput::Ch1, kMonitorSourceMix},
      {"/subscribe", TKind::Subscribe},
      {"/unsubscribe", TKind::Unsubscribe},
      {"/reload", TKind::Reload},
  };
}

std::vector<const TOscAddress*> MakeValues() {
  std::vector<const TOscAddress*> values;
  for (const TOscAddress& address : OscAddresses())
    if (address.IsValue()) values.push_back(&address);
  return values;
}

// Kind has to be compared too, since rows without an output of their own carry Ch1.
const TOscAddress& Find(TKind Kind, TMixerOutput Output) {
  for (const TOscAddress& address : OscAddresses())
    if (address.Kind == Kind && address.Output == Output) return address;
  return OscAddresses().front();  // every output has both: not reached
}

}  // namespace

const std::vector<TOscAddress>& OscAddresses() {
  static const std::vector<TOscAddress> table = MakeTable();
  return table;
}

const std::vector<const TOscAddress*>& OscValueAddresses() {
  static const std::vector<const TOscAddress*> values = MakeValues();
  return values;
}

std::vector<const TOscAddress*> OscAddressesOf(std::string_view Pattern) {
  std::vector<const TOscAddress*> reached;
  if (OscPatternIsLiteral(Pattern)) {
    for (const TOscAddress& address : OscAddresses())
      if (address.Path == Pattern) reached.push_back(&address);
    return reached;
  }
  for (const TOscAddress* address : OscValueAddresses())
    if (OscPatternMatches(Pattern, address->Path)) reached.push_back(address);
  return reached;
}

const TOscAddress& OscFaderAddress(TMixerOutput Output) { return Find(TKind::Fader, Output); }

const TOscAddress& OscDbAddress(TMixerOutput Output) { return Find(TKind::Db, Output); }
