// The mixer's controls as a MIDI surface reaches them: six faders in the
// window's order (that of TMixerOutput) and the buttons. Plain values; the
// window maps them to its sliders and buttons. What a surface is shown of the
// mixer is its TMixerState.
#pragma once

#include <array>
#include <string>

#include "mixer/mixer_state.h"

enum class TMixerControl {
  Ch1, Ch2, Ch3, Ch4, Sum, Monitor,                                    // faders
  Mute, Reset, MonitorCh1, MonitorCh2, MonitorCh3, MonitorCh4, MonitorMix  // buttons
};

constexpr int kMixerFaderCount = static_cast<int>(kMixerOutputCount);
constexpr int kMixerControlCount = 13;
// Monitor sources as the mixer counts them: 1 .. 4 a channel, 5 the mix.
constexpr int kMonitorSourceCount = kMonitorSourceMix;

constexpr bool IsFader(TMixerControl Control) { return static_cast<int>(Control) < kMixerFaderCount; }
// The fader's index 0 .. 5 (Ch. 1 .. Ch. 4, sum, monitor).
constexpr int FaderIndex(TMixerControl Control) { return static_cast<int>(Control); }
constexpr TMixerControl FaderAt(int Index) { return static_cast<TMixerControl>(Index); }
// The mixer's output that a fader moves, and back.
constexpr TMixerOutput OutputOf(TMixerControl Fader) { return kMixerOutputs[static_cast<std::size_t>(FaderIndex(Fader))]; }
// The button that chooses monitor source 1 .. 5.
constexpr TMixerControl MonitorButton(int Source) {
  return static_cast<TMixerControl>(static_cast<int>(TMixerControl::MonitorCh1) + Source - 1);
}
// The source 1 .. 5 that a monitor button chooses, 0 for any other control.
constexpr int MonitorSourceOf(TMixerControl Control) {
  const int offset = static_cast<int>(Control) - static_cast<int>(TMixerControl::MonitorCh1);
  return offset >= 0 && offset < kMonitorSourceCount ? offset + 1 : 0;
}

// A stable name for settings ("ch1", "sum", "mute", "monitor-mix").
std::string ControlKey(TMixerControl Control);
// For a person, as the window labels it ("Ch. 1", "Summe", "Mute").
std::string ControlName(TMixerControl Control);

