/*
 * Translates between three-byte channel messages and TMidiMessage values. Reading checks the form
 * of all three bytes before looking at the kind; the writers clamp each field, so that a byte
 * string is well formed whatever numbers come in.
 */
#include "midi/midi_message.h"

#include <algorithm>

namespace {

constexpr unsigned char kStatusBit = 0x80;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kControlChange = 0xB0;
constexpr unsigned char kPitchBend = 0xE0;
constexpr unsigned char kKindMask = 0xF0;
constexpr unsigned char kChannelMask = 0x0F;
constexpr int kDataBits = 7;

bool IsData(unsigned char Byte) { return (Byte & kStatusBit) == 0; }

char StatusByte(unsigned char Kind, int Channel) {
  return static_cast<char>(Kind | static_cast<unsigned char>(std::clamp(Channel, 1, 16) - 1));
}

char DataByte(int Value) { return static_cast<char>(std::clamp(Value, 0, kMidi7BitMax)); }

}  // namespace

TMidiMessage ReadMidiMessage(const unsigned char* Data, std::size_t Size) {
  TMidiMessage message;
  // Size is tested first, so no byte is read from a shorter message.
  if (Size != 3 || IsData(Data[0]) || !IsData(Data[1]) || !IsData(Data[2])) return message;
  message.Channel = (Data[0] & kChannelMask) + 1;
  switch (Data[0] & kKindMask) {
    case kNoteOn:
      message.Kind = Data[2] == 0 ? TMidiKind::NoteOff : TMidiKind::NoteOn;
      break;
    case kNoteOff:
      message.Kind = TMidiKind::NoteOff;
      break;
    case kControlChange:
      message.Kind = TMidiKind::ControlChange;
      break;
    case kPitchBend:
      message.Kind = TMidiKind::PitchBend;
      // The low seven bits come first: data bytes 0 and 64 give 64 * 128 = 8192.
      message.Value = Data[1] | (Data[2] << kDataBits);
      return message;
    default:
      // A fresh value, since Channel is already set in message; Kind Other thus keeps Channel 0.
      return TMidiMessage{};
  }
  message.Number = Data[1];
  message.Value = Data[2];
  return message;
}

std::string PitchBendBytes(int Channel, int Value) {
  // Clamped before the split: 20000 becomes 16383, bytes 127 and 127. Clamping only the bytes
  // would send 32 and 127, which is 16288.
  const int value = std::clamp(Value, 0, kMidi14BitMax);
  return {StatusByte(kPitchBend, Channel), DataByte(value & kMidi7BitMax), DataByte(value >> kDataBits)};
}

std::string NoteOnBytes(int Channel, int Note, int Velocity) {
  return {StatusByte(kNoteOn, Channel), DataByte(Note), DataByte(Velocity)};
}

std::string ControlChangeBytes(int Channel, int Controller, int Value) {
  return {StatusByte(kControlChange, Channel), DataByte(Controller), DataByte(Value)};
}
