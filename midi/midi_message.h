// The few MIDI channel messages that a fader box sends and takes, as values:
// notes (buttons, touch sensors, LEDs), control changes and pitch bend
// (faders). A message is read from the bytes that the MIDI API delivers and
// written back as bytes in a std::string, the byte string of this program.
// Plain C++: no MIDI API and no Qt behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum class TMidiKind { Other, NoteOn, NoteOff, ControlChange, PitchBend };

struct TMidiMessage {
  TMidiKind Kind = TMidiKind::Other;
  int Channel = 0;  // 1 .. 16 (the status byte's low nibble plus one)
  int Number = 0;   // note or controller number, 0 .. 127; 0 for pitch bend
  int Value = 0;    // velocity or controller value 0 .. 127; pitch bend 0 .. 16383
  bool operator==(const TMidiMessage&) const = default;
};

// The largest 7-bit and 14-bit values.
constexpr int kMidi7BitMax = 127;
constexpr int kMidi14BitMax = 16383;

// Reads one message. A note on with velocity 0 is a note off (as MIDI's
// running status senders use it). Anything else (system messages, other
// channel messages, a message cut short, a data byte with its top bit set)
// is Kind Other and means nothing to the mixer.
TMidiMessage ReadMidiMessage(const unsigned char* Data, std::size_t Size);

// The bytes of a message: pitch bend low 7 bits first. Values beyond their
// range are clamped into it; channels beyond 1 .. 16 into 1 .. 16.
std::string PitchBendBytes(int Channel, int Value);
std::string NoteOnBytes(int Channel, int Note, int Velocity);
std::string ControlChangeBytes(int Channel, int Controller, int Value);
