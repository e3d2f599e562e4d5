// The MIDI set-up as the user chose it: the API, the input and output port
// (each a name fragment, empty for none), how the input is read (a Mackie
// Control surface or the controls the user taught), and the taught controls.
// A plain value: the dialog hands it back, the settings keep it, the
// command line makes one.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "midi/learned_control.h"
#include "midi/midi_port.h"
#include "midi/mixer_controls.h"

enum class TMidiMode { Mackie, Learned };

// "mackie", "learned", and back.
const char* MidiModeName(TMidiMode Mode);
std::optional<TMidiMode> MidiModeOfName(const std::string& Name);

// The control taught to each mixer control, in TMixerControl order.
using TLearnedControls = std::array<std::optional<TLearnedControl>, kMixerControlCount>;

struct TMidiSetup {
  TMidiApi Api = TMidiApi::Alsa;
  std::string Input;
  std::string Output;
  TMidiMode Mode = TMidiMode::Mackie;
  TLearnedControls Learned{};

  bool Active() const { return !Input.empty() || !Output.empty(); }
  bool operator==(const TMidiSetup&) const = default;
};
