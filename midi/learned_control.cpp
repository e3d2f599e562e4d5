/*
 * Translates a learned control between the settings' text, a person's description, the MIDI bytes
 * sent to it and the fader positions read from it. TControlLearner finds out which control it is;
 * TLearnedReader then turns that control's messages into positions, and PositionBytes and
 * LightBytes go the other way. Both classes carry state from one message to the next, so they
 * depend on messages arriving in order.
 */
#include "midi/learned_control.h"

#include <sstream>

#include "midi/position_law.h"

namespace {

constexpr int kChannels = 16;
constexpr int kSevenBitTolerance = 4;  // half of 1000 / 127
constexpr int kDataBits = 7;
constexpr const char* kNoFeedback = "nofeedback";
constexpr int kLightOn = 0x7F;

struct TKindName {
  TLearnedKind Kind;
  const char* Name;
};
// Used for writing and for reading, so the two stay in step. The settings keep these names:
// renaming one makes text saved earlier unreadable.
constexpr TKindName kKindNames[] = {{TLearnedKind::ControlChange, "cc"},
                                    {TLearnedKind::ControlChange14, "cc14"},
                                    {TLearnedKind::PitchBend, "pitchbend"},
                                    {TLearnedKind::Note, "note"}};

const char* KindName(TLearnedKind Kind) {
  for (const auto& entry : kKindNames)
    if (entry.Kind == Kind) return entry.Name;
  return "";
}

// The MSB of a pair must lie below 32, so that its partner, 32 higher, is an LSB controller: 31
// pairs with 63. Pitch bend has no number and must keep the default 0, or SameControl would tell
// equal controls apart.
bool InRange(const TLearnedControl& Control) {
  if (Control.Channel < 1 || Control.Channel > kChannels) return false;
  switch (Control.Kind) {
    case TLearnedKind::PitchBend:
      return Control.Number == 0;
    case TLearnedKind::ControlChange14:
      return Control.Number >= 0 && Control.Number < kLsbOffset;
    default:
      return Control.Number >= 0 && Control.Number <= kMidi7BitMax;
  }
}

bool IsControlChange(const TMidiMessage& Message, int Channel, int Number) {
  return Message.Kind == TMidiKind::ControlChange && Message.Channel == Channel && Message.Number == Number;
}

}  // namespace

std::string LearnedControlText(const TLearnedControl& Control) {
  std::ostringstream text;
  text << KindName(Control.Kind) << ' ' << Control.Channel;
  if (Control.Kind != TLearnedKind::PitchBend) text << ' ' << Control.Number;
  if (!Control.Feedback) text << ' ' << kNoFeedback;
  return text.str();
}

// Parses word by word; a missing, non-numeric or overflowing number fails the stream and gives
// nothing. Whatever follows the numbers must be exactly "nofeedback": "cc 1 7x" reads 7, finds "x"
// left and is refused, as is "pitchbend 3 5".
std::optional<TLearnedControl> ReadLearnedControlText(const std::string& Text) {
  std::istringstream in(Text);
  std::string name;
  TLearnedControl control;
  if (!(in >> name >> control.Channel)) return std::nullopt;
  bool known = false;
  for (const auto& entry : kKindNames) {
    if (name == entry.Name) {
      control.Kind = entry.Kind;
      known = true;
    }
  }
  if (!known) return std::nullopt;
  if (control.Kind != TLearnedKind::PitchBend && !(in >> control.Number)) return std::nullopt;
  std::string rest;
  if (in >> rest) {
    if (rest != kNoFeedback) return std::nullopt;
    control.Feedback = false;
  }
  // A further word after "nofeedback" refuses the whole text. Without one the stream has already
  // failed, so this read fails too and only the range decides.
  if (in >> rest || !InRange(control)) return std::nullopt;
  return control;
}

bool SameControl(const TLearnedControl& A, const TLearnedControl& B) {
  return A.Kind == B.Kind && A.Channel == B.Channel && A.Number == B.Number;
}

namespace {
// v = round(127 (1000 - P) / 1000): the nearest of the 128 values.
int SevenBitOfPosition(int Position) {
  // Adding half the divisor makes the integer division round to nearest. The scale is reversed:
  // position 0 gives 127 and 1000 gives 0. Position 500 gives (63500 + 500) / 1000 = 64, as do 493
  // to 499, while 501 gives 63.
  return (kMidi7BitMax * (kSliderPositionMax - Position) + kSliderPositionMax / 2) / kSliderPositionMax;
}
}  // namespace

// Only the plain control change is coarse enough to need the round trip: positions 493 and 500
// both send 64, so both come back as the same shown position.
int ShownPosition(const TLearnedControl& Control, int Position) {
  return Control.Kind == TLearnedKind::ControlChange ? PositionOf7Bit(SevenBitOfPosition(Position)) : Position;
}

std::string PositionBytes(const TLearnedControl& Control, int Position) {
  const int value = FourteenBitOfPosition(Position);
  switch (Control.Kind) {
    case TLearnedKind::PitchBend:
      return PitchBendBytes(Control.Channel, value);
    case TLearnedKind::ControlChange14:
      // The MSB goes first because a receiver may clear the LSB on a new MSB, as Read does below.
      // A value of 10000 goes out as 78, then 16, since 78 * 128 + 16 = 10000.
      return ControlChangeBytes(Control.Channel, Control.Number, value >> kDataBits) +
             ControlChangeBytes(Control.Channel, Control.Number + kLsbOffset, value & kMidi7BitMax);
    case TLearnedKind::ControlChange:
      return ControlChangeBytes(Control.Channel, Control.Number, SevenBitOfPosition(Position));
    case TLearnedKind::Note:
      break;
  }
  return {};
}

// The light is put out by a note-on with velocity 0, not by a separate note-off message. Fader
// kinds have no light and give no bytes.
std::string LightBytes(const TLearnedControl& Control, bool On) {
  return Control.Kind == TLearnedKind::Note ? NoteOnBytes(Control.Channel, Control.Number, On ? kLightOn : 0)
                                            : std::string();
}

std::string DescribeLearnedControl(const TLearnedControl& Control) {
  std::ostringstream text;
  switch (Control.Kind) {
    case TLearnedKind::ControlChange:
      text << "CC " << Control.Number;
      break;
    case TLearnedKind::ControlChange14:
      text << "CC " << Control.Number << '/' << Control.Number + kLsbOffset;
      break;
    case TLearnedKind::PitchBend:
      text << "pitch bend";
      break;
    case TLearnedKind::Note:
      text << "note " << Control.Number;
      break;
  }
  text << ", channel " << Control.Channel;
  return text.str();
}

std::optional<int> TLearnedReader::Read(const TMidiMessage& Message) {
  switch (FControl.Kind) {
    case TLearnedKind::ControlChange:
      if (!IsControlChange(Message, FControl.Channel, FControl.Number)) return std::nullopt;
      return PositionOf7Bit(Message.Value);
    case TLearnedKind::ControlChange14:
      if (IsControlChange(Message, FControl.Channel, FControl.Number)) {
        // A new MSB clears the LSB until the LSB follows.
        FMsb = Message.Value;
        return PositionOf14Bit(FMsb << kDataBits);
      }
      // The LSB refines the MSB kept from before: MSB 78 alone reads as 9984, then LSB 16 makes it
      // 10000. An LSB that comes before the first MSB is combined with 0.
      if (IsControlChange(Message, FControl.Channel, FControl.Number + kLsbOffset))
        return PositionOf14Bit((FMsb << kDataBits) | Message.Value);
      return std::nullopt;
    case TLearnedKind::PitchBend:
      if (Message.Kind != TMidiKind::PitchBend || Message.Channel != FControl.Channel) return std::nullopt;
      return PositionOf14Bit(Message.Value);
    case TLearnedKind::Note:
      if (Message.Kind != TMidiKind::NoteOn || Message.Channel != FControl.Channel ||
          Message.Number != FControl.Number)
        return std::nullopt;
      return 0;
  }
  return std::nullopt;
}

int TLearnedReader::Tolerance() const { return FControl.Kind == TLearnedKind::ControlChange ? kSevenBitTolerance : 0; }

// A control change is held in FFirst until a second one settles its kind: 7 then 39 on one channel
// is a pair, 7 then 7 a plain control. An unrelated control change replaces the one held, so 39,
// 7, 39 still ends as the pair on 7. FFirst is kept after an answer, so another message of that
// control answers again at once.
std::optional<TLearnedControl> TControlLearner::Feed(const TMidiMessage& Message) {
  if (!FForFader) {
    if (Message.Kind != TMidiKind::NoteOn) return std::nullopt;
    return TLearnedControl{TLearnedKind::Note, Message.Channel, Message.Number};
  }
  if (Message.Kind == TMidiKind::PitchBend) return TLearnedControl{TLearnedKind::PitchBend, Message.Channel, 0};
  if (Message.Kind != TMidiKind::ControlChange) return std::nullopt;
  if (FFirst) {
    const TMidiMessage first = *FFirst;
    if (first.Number < kLsbOffset && IsControlChange(Message, first.Channel, first.Number + kLsbOffset))
      return TLearnedControl{TLearnedKind::ControlChange14, first.Channel, first.Number};
    if (IsControlChange(Message, first.Channel, first.Number))
      return TLearnedControl{TLearnedKind::ControlChange, first.Channel, first.Number};
  }
  FFirst = Message;
  return std::nullopt;
}
