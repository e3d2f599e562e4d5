// The mixer's state as a plain value, without a window: where each of the six
// faders stands, which monitor source is chosen and whether the outputs are
// muted. The window holds one; scenes and MIDI read and set it, and
// mixer_commands.h turns it into the processor's commands. A fader's level
// follows from its position alone (the level law in gain_law.h), so the
// position is all that is kept. Nothing here checks or limits a value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "mixer/coefficient_map.h"
#include "mixer/gain_law.h"

// The mixer's six outputs, in the window's order from left to right.
enum class TMixerOutput { Ch1, Ch2, Ch3, Ch4, Sum, Mon };
constexpr std::size_t kMixerOutputCount = 6;
constexpr std::array<TMixerOutput, kMixerOutputCount> kMixerOutputs = {
    TMixerOutput::Ch1, TMixerOutput::Ch2, TMixerOutput::Ch3, TMixerOutput::Ch4, TMixerOutput::Sum, TMixerOutput::Mon};

// Where start-up puts every fader: level 0.834, so the board receives
// +0.048 dB (coefficient 0x01016B2A, a hair above unity) while the label,
// rounded to a tenth, reads "0.0 dB". No position gives exactly 0 dB: the
// nearest are 166 and 167 (-0.024 dB), and the window was designed on 166.
constexpr int kStartupPosition = 166;

struct TMixerState {
  // Fader positions (kSliderPositionMin at the top .. kSliderPositionMax),
  // one per output in kMixerOutputs order. Before any fader has moved each
  // stands at the bottom, level 0.0, as the window's levels start.
  std::array<int, kMixerOutputCount> Positions = {kSliderPositionMax, kSliderPositionMax, kSliderPositionMax,
                                                  kSliderPositionMax, kSliderPositionMax, kSliderPositionMax};
  // kMonitorSourceNone or kMonitorSourceCh1 .. kMonitorSourceMix.
  std::int32_t MonitorSource = kMonitorSourceNone;
  bool Muted = false;

  int& Position(TMixerOutput Output) { return Positions[static_cast<std::size_t>(Output)]; }
  int Position(TMixerOutput Output) const { return Positions[static_cast<std::size_t>(Output)]; }
  // The stored level of Output's fader: LevelOfPosition of its position.
  float Level(TMixerOutput Output) const { return LevelOfPosition(Position(Output)); }

  bool operator==(const TMixerState&) const = default;
};
