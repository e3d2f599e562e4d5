// A hardware control that the user taught the mixer ("Learn MIDI control"):
// a control change (7 bits), a 14-bit control change pair (MSB on controller
// n, LSB on n + 32, the MSB first as MIDI has it), pitch bend, or a note for
// a button. TControlLearner tells which from the messages that arrive while
// the user moves or presses the control: a pitch bend or a note at once; a
// control change once it is seen twice (7 bits) or followed by its LSB
// partner (14 bits), so that a pair is never mistaken for two controls.
// With an output, a learned control is sent its target's state when that
// changes (a fader's value, a button's light: note velocity 127 or 0), so
// that motorised faders, encoder rings and LED pads follow; the user can turn
// that off per control (Feedback). Plain values; the text form is what the
// settings keep.
#pragma once

#include <optional>
#include <string>

#include "midi/midi_message.h"

enum class TLearnedKind { ControlChange, ControlChange14, PitchBend, Note };

struct TLearnedControl {
  TLearnedKind Kind = TLearnedKind::ControlChange;
  int Channel = 1;  // 1 .. 16
  int Number = 0;   // controller (the MSB's for a pair) or note; 0 for pitch bend
  bool Feedback = true;  // sent its target's state
  bool operator==(const TLearnedControl&) const = default;
};

// Whether A and B are the same hardware control (whatever their feedback).
bool SameControl(const TLearnedControl& A, const TLearnedControl& B);
// What a fader control is sent for Position: its value (a pair MSB first).
std::string PositionBytes(const TLearnedControl& Control, int Position);
// The position that the value PositionBytes sends for Position reads back
// as (a 7-bit control has 128 of them), so that a value is sent once.
int ShownPosition(const TLearnedControl& Control, int Position);
// What a note control is sent for its button's light.
std::string LightBytes(const TLearnedControl& Control, bool On);

// The LSB controller of a pair whose MSB is on controller n: n + 32, for n
// below 32.
constexpr int kLsbOffset = 32;

// "cc 1 7", "cc14 1 7", "pitchbend 3", "note 1 60" (kind, channel, number),
// followed by " nofeedback" when Feedback is off, and back: nothing for a
// text that is not one of these with values in range.
std::string LearnedControlText(const TLearnedControl& Control);
std::optional<TLearnedControl> ReadLearnedControlText(const std::string& Text);
// For a person: "CC 7, channel 1", "CC 7/39, channel 1", "pitch bend,
// channel 3", "note 60, channel 1".
std::string DescribeLearnedControl(const TLearnedControl& Control);

// The control's fader position when Message is its value (the MSB of a pair
// with the LSB that came with it, or 0 if none came since). Nothing when the
// message is not this control's.
class TLearnedReader {
public:
  explicit TLearnedReader(TLearnedControl Control) : FControl(Control) {}
  const TLearnedControl& Control() const { return FControl; }
  // A fader position 0 .. 1000 for fader controls; for a note, 0 when it is
  // pressed (releases give nothing).
  std::optional<int> Read(const TMidiMessage& Message);
  // Half a step of the control's resolution, in fader positions.
  int Tolerance() const;
  // Pitch bend is what motor faders speak: those follow the mixer, the
  // others use soft takeover.
  bool HasMotor() const { return FControl.Kind == TLearnedKind::PitchBend; }

private:
  TLearnedControl FControl;
  int FMsb = 0;
};

class TControlLearner {
public:
  // Learning for a fader (control changes and pitch bend count) or a button
  // (notes count).
  explicit TControlLearner(bool ForFader) : FForFader(ForFader) {}
  // The control, once Message (with the ones before it) tells which.
  std::optional<TLearnedControl> Feed(const TMidiMessage& Message);

private:
  bool FForFader;
  std::optional<TMidiMessage> FFirst;  // a control change seen once
};
