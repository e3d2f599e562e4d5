/*
 * Translates the mode to and from its settings text; the match is exact, and other text gives
 * nullopt.
 */
#include "midi/midi_setup.h"

const char* MidiModeName(TMidiMode Mode) { return Mode == TMidiMode::Mackie ? "mackie" : "learned"; }

std::optional<TMidiMode> MidiModeOfName(const std::string& Name) {
  if (Name == "mackie") return TMidiMode::Mackie;
  if (Name == "learned") return TMidiMode::Learned;
  return std::nullopt;
}
