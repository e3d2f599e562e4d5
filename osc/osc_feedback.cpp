/*
 * Reads values out of the mixer's state, encodes them as datagrams and remembers in each view what
 * its peer last had. Slot i of a view belongs to entry i of OscValueAddresses(), which ties
 * Changes and Has together. After a peer's own message the state has to be updated first, then Has
 * called, then Changes; otherwise the peer is sent its own value back.
 */
#include "osc/osc_feedback.h"

#include <lo/lo.h>

#include <cstdlib>
#include <memory>

#include "mixer/fader_law.h"
#include "mixer/mixer_commands.h"

namespace {

// Compares pointers, not paths, so Address has to be the table's own row. A copy, or an address
// without a value, gives size(), which Has ignores.
std::size_t IndexOf(const TOscAddress& Address) {
  const auto& values = OscValueAddresses();
  for (std::size_t index = 0; index < values.size(); ++index)
    if (values[index] == &Address) return index;
  return values.size();
}

TOscValue Float(float Value) {
  TOscValue value;
  value.Type = 'f';
  value.Float = Value;
  return value;
}

TOscValue Int(std::int32_t Value) {
  TOscValue value;
  value.Int = Value;
  return value;
}

}  // namespace

TOscValue OscValueOf(const TOscAddress& Address, const TMixerState& State) {
  switch (Address.Kind) {
    case TOscAddress::TKind::Fader: return Float(static_cast<float>(FractionOfPosition(State.Position(Address.Output))));
    case TOscAddress::TKind::Db: return Float(mixer::GainDbOfPosition(State.Position(Address.Output)));
    case TOscAddress::TKind::Mute: return Int(State.Muted ? 1 : 0);
    case TOscAddress::TKind::MonitorSource: return Int(State.MonitorSource);
    // Going from kMonitorSourceCh1 to kMonitorSourceCh2 therefore alters three values: the source
    // and two buttons.
    case TOscAddress::TKind::MonitorButton: return Int(State.MonitorSource == Address.Source ? 1 : 0);
    default: return Int(0);
  }
}

std::string OscMessageBytes(std::string_view Path, const TOscValue& Value) {
  const std::unique_ptr<std::remove_pointer_t<lo_message>, void (*)(lo_message)> message(lo_message_new(),
                                                                                          lo_message_free);
  if (Value.Type == 'f') {
    lo_message_add_float(message.get(), Value.Float);
  } else {
    lo_message_add_int32(message.get(), Value.Int);
  }
  const std::string path(Path);
  std::size_t size = 0;
  // Without a buffer to fill, liblo allocates one, which is released with free(). The size is
  // needed because padding puts zero bytes inside the datagram.
  void* bytes = lo_message_serialise(message.get(), path.c_str(), nullptr, &size);
  if (!bytes) return {};
  std::string datagram(static_cast<const char*>(bytes), size);
  std::free(bytes);
  return datagram;
}

std::vector<std::string> TOscView::Changes(const TMixerState& State) {
  std::vector<std::string> messages;
  const auto& values = OscValueAddresses();
  for (std::size_t index = 0; index < values.size() && index < FValues.size(); ++index) {
    const TOscValue value = OscValueOf(*values[index], State);
    // An empty slot equals no value, so the first call on a new view yields all 19 messages.
    if (FValues[index] == value) continue;
    FValues[index] = value;
    messages.push_back(OscMessageBytes(values[index]->Path, value));
  }
  return messages;
}

// Marks this one address only: when a peer moves a fader by its 0..1 address, a changed dB value
// still goes out to it.
void TOscView::Has(const TOscAddress& Address, const TMixerState& State) {
  const std::size_t index = IndexOf(Address);
  if (index < FValues.size()) FValues[index] = OscValueOf(Address, State);
}
