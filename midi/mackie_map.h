// The Mackie Control layout that motor fader boxes speak, as far as this
// mixer uses it. Each fader strip k sends and takes pitch bend on MIDI channel
// k (14 bits, the top being +12 dB); the master strip is channel 9:
//   strips 1 .. 4: Ch. 1 .. Ch. 4, strip 5: the monitor, master: the sum.
// A fader's touch sensor sends note 0x68 + k - 1 (0x70 for the master) with
// velocity 0x7F when touched and 0 when let go. The SELECT buttons of strips
// 1 .. 5 (notes 0x18 .. 0x1C) choose the monitor source (channel 1 .. 4, the
// mix) and light the chosen one's LED. The outputs have one mute for all:
// the MUTE button of any of strips 1 .. 5 (notes 0x10 .. 0x14) mutes and
// unmutes them, and every one of those MUTE LEDs is lit while muted. Strips
// 6 to 8 carry nothing: their faders are parked at the bottom (and sent
// back there when a hand lets go of one), their LEDs are off, and their
// controls do nothing. Buttons send velocity 0x7F when pressed and 0 on
// release; the mixer lights an LED with note on velocity 0x7F on channel 1
// and puts it out with velocity 0. Pure functions over plain values.
#pragma once

#include <string>

#include "midi/midi_message.h"
#include "midi/mixer_controls.h"

namespace mackie {

constexpr int kButtonChannel = 1;
constexpr int kMasterChannel = 9;
constexpr int kTouchFirst = 0x68;  // strip 1; the master's is 0x70
constexpr int kSelectFirst = 0x18;  // strip 1; strip 5 is 0x1C
constexpr int kMuteButton = 0x10;  // strip 1; strip 5 is 0x14
constexpr int kStripCount = 8;
// The strips that carry a fader of the mixer.
constexpr int kMappedStrips = 5;
constexpr int kPressed = 0x7F;
constexpr int kLedOn = 0x7F;
constexpr int kLedOff = 0;

// What one message from the surface asks of the mixer.
struct TAction {
  enum TKind { None, Move, Touch, Release, SelectMonitor, ToggleMute, Park };
  TKind Kind = None;
  TMixerControl Fader = TMixerControl::Ch1;  // Move, Touch, Release
  int Position = 0;                          // Move: 0 .. 1000
  int Source = 0;                            // SelectMonitor: 1 .. 5
  int Strip = 0;                             // Park: the unused strip 6 .. 8 let go of
  bool operator==(const TAction&) const = default;
};

// None for every message that is not one of the above (other channels,
// strips 6 to 8 but the release of their faders, button releases, other
// notes and controllers).
TAction ReadAction(const TMidiMessage& Message);

// Moves the motor fader of Fader to Position.
std::string FaderBytes(TMixerControl Fader, int Position);
// The SELECT LED of source 1 .. 5, the MUTE LED.
std::string SelectLedBytes(int Source, bool On);
// The MUTE LEDs of strips 1 .. 5.
std::string MuteLedBytes(bool On);
// The fader of an unused strip (6 .. 8) to the bottom.
std::string ParkBytes(int Strip);
// What a surface is shown when it is connected: every fader's position, the
// unused strips' faders parked, then every LED (the five SELECT LEDs, the
// five MUTE LEDs, the unused strips' REC, SOLO, MUTE and SELECT LEDs off).
std::string SurfaceBytes(const TMixerState& Picture);
// What a surface is left with when the mixer lets go of it: every LED that
// the mixer may have lit put out; the faders stay where they are.
std::string GoodbyeBytes();

}  // namespace mackie
