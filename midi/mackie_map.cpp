/*
 * Translates both ways between plain MIDI messages and what the mixer works with. Incoming
 * messages enter through ReadAction, which settles pitch bend itself and passes notes on the
 * button channel to TouchAction or ButtonAction by their range. Outgoing bytes come from small
 * builders that SurfaceBytes and GoodbyeBytes string together. Both directions share one channel
 * table, so a fader is read and driven on the same strip, and nothing is remembered between calls.
 */
#include "midi/mackie_map.h"

#include "midi/position_law.h"

namespace mackie {
namespace {

// The MIDI channel of each fader, in the window's order.
constexpr int kFaderChannels[kMixerFaderCount] = {1, 2, 3, 4, kMasterChannel, 5};

constexpr int kRecFirst = 0x00;
constexpr int kSoloFirst = 0x08;
constexpr int kParked = 0;  // pitch bend at the bottom

// The fader whose strip is Strip (1 .. 9), or none.
bool FaderOfStrip(int Strip, TMixerControl& Fader) {
  for (int index = 0; index < kMixerFaderCount; ++index) {
    // The table is searched by value because its order is not that of the strips: strip 5 is found
    // at index 5, while the master, channel 9, sits at index 4.
    if (kFaderChannels[index] == Strip) {
      Fader = FaderAt(index);
      return true;
    }
  }
  return false;
}

TAction TouchAction(const TMidiMessage& Message) {
  TAction action;
  // Note 0x68 gives strip 1 and note 0x70 gives 0x70 - 0x68 + 1 = 9, the master's channel, so
  // touch notes and pitch bend can use the same lookup.
  const int strip = Message.Number - kTouchFirst + 1;
  const bool touched = Message.Kind == TMidiKind::NoteOn;
  if (FaderOfStrip(strip, action.Fader)) {
    action.Kind = touched ? TAction::Touch : TAction::Release;
  } else if (!touched && strip > kMappedStrips && strip <= kStripCount) {
    action.Kind = TAction::Park;
    action.Strip = strip;
  }
  return action;
}

TAction ButtonAction(const TMidiMessage& Message) {
  TAction action;
  if (Message.Kind != TMidiKind::NoteOn) return action;  // a release does nothing
  if (Message.Number >= kSelectFirst && Message.Number < kSelectFirst + kMonitorSourceCount) {
    action.Kind = TAction::SelectMonitor;
    // Sources count from 1: note 0x1A gives 0x1A - 0x18 + 1 = 3.
    action.Source = Message.Number - kSelectFirst + 1;
  } else if (Message.Number >= kMuteButton && Message.Number < kMuteButton + kMappedStrips) {
    action.Kind = TAction::ToggleMute;
  }
  return action;
}

}  // namespace

TAction ReadAction(const TMidiMessage& Message) {
  TAction action;
  switch (Message.Kind) {
    case TMidiKind::PitchBend:
      if (FaderOfStrip(Message.Channel, action.Fader)) {
        action.Kind = TAction::Move;
        action.Position = PositionOf14Bit(Message.Value);
      }
      return action;
    case TMidiKind::NoteOn:
    case TMidiKind::NoteOff:
      if (Message.Channel != kButtonChannel) return action;
      if (Message.Number >= kTouchFirst && Message.Number < kTouchFirst + kMasterChannel)
        return TouchAction(Message);
      return ButtonAction(Message);
    default:
      return action;
  }
}

std::string FaderBytes(TMixerControl Fader, int Position) {
  return PitchBendBytes(kFaderChannels[FaderIndex(Fader)], FourteenBitOfPosition(Position));
}

std::string SelectLedBytes(int Source, bool On) {
  return NoteOnBytes(kButtonChannel, kSelectFirst + Source - 1, On ? kLedOn : kLedOff);
}

std::string MuteLedBytes(bool On) {
  std::string bytes;
  for (int strip = 0; strip < kMappedStrips; ++strip)
    bytes += NoteOnBytes(kButtonChannel, kMuteButton + strip, On ? kLedOn : kLedOff);
  return bytes;
}

std::string ParkBytes(int Strip) { return PitchBendBytes(Strip, kParked); }

std::string SurfaceBytes(const TMixerState& Picture) {
  std::string bytes;
  for (int index = 0; index < kMixerFaderCount; ++index) bytes += FaderBytes(FaderAt(index), Picture.Positions[index]);
  for (int strip = kMappedStrips + 1; strip <= kStripCount; ++strip) bytes += ParkBytes(strip);
  for (int source = 1; source <= kMonitorSourceCount; ++source)
    bytes += SelectLedBytes(source, Picture.MonitorSource == source);
  bytes += MuteLedBytes(Picture.Muted);
  // Counts from zero, unlike the parking loop above, because it is added to the first note of each
  // row: 5 stands for strip 6 and gives notes 0x05, 0x0D, 0x15 and 0x1D.
  for (int strip = kMappedStrips; strip < kStripCount; ++strip)
    for (int first : {kRecFirst, kSoloFirst, kMuteButton, kSelectFirst})
      bytes += NoteOnBytes(kButtonChannel, first + strip, kLedOff);
  return bytes;
}

std::string GoodbyeBytes() {
  std::string bytes;
  for (int source = 1; source <= kMonitorSourceCount; ++source) bytes += SelectLedBytes(source, false);
  bytes += MuteLedBytes(false);
  return bytes;
}

}  // namespace mackie
