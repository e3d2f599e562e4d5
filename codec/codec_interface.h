// Codec register writes as sequences of line states for the board's codec
// control lines: a shared clock and a shared data line, and one active-low
// chip select per codec. The board sets the four lines to each state of a
// sequence in turn, so this unit computes every level the lines pass through;
// it carries no timing. A line-state character's code is
// CS1*8 + CS0*4 + SDIN*2 + SCLK (0..15, never the idle code 0x0C).
// Relies on nothing but the standard library; the link carries the finished
// sequences to the board in codec frames.
//
// Nothing here can fail: every call returns nothing and arguments out of
// range are reduced (see WriteRegister).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// Holds the four line levels and the characters emitted so far. Every line
// operation sets its line and then appends exactly one character, also when
// the line already had that level. Constructed idle (both chip selects high,
// clock and data low) with an empty sequence.
class TCodecInterfaceBuilder {
public:
  // Lines idle, sequence empty.
  TCodecInterfaceBuilder();
  // Lines unchanged; appends the character of the current state.
  void Emit();
  // Lines unchanged (not returned to idle); empties the sequence.
  void Clear();
  // Lines unchanged; appends one character, as Emit, so the state lasts one
  // more step.
  void Hold();
  // Chip select of codec 0 low, then appends one character.
  void SelectCodec0();
  // Chip select of codec 0 high, then appends one character.
  void DeselectCodec0();
  // Chip select of codec 1 low, then appends one character.
  void SelectCodec1();
  // Chip select of codec 1 high, then appends one character.
  void DeselectCodec1();
  // Clock high, then appends one character.
  void ClockHigh();
  // Clock low, then appends one character.
  void ClockLow();
  // Data high, then appends one character.
  void DataHigh();
  // Data low, then appends one character.
  void DataLow();
  // Replaces Sequence with the characters emitted so far (empty if none),
  // empties the builder's sequence and returns all four lines to idle.
  // Emits nothing.
  void TakeSequence(std::string& Sequence);

private:
  void SetLine(std::uint8_t& Line, std::uint8_t Level);

  std::string FSequence;
  std::uint8_t FCS0;
  std::uint8_t FCS1;
  std::uint8_t FSCLK;
  std::uint8_t FSDIN;
};

// Drives an owned builder through the fixed pattern of one register write.
// Serves any number of writes, to either codec in any order; equal arguments
// always give equal sequences.
class TCodecInterface {
public:
  TCodecInterface();
  virtual ~TCodecInterface();
  // Replaces Sequence with the 53 line states of one write of Value into
  // register Register: chip select low, hold, sixteen bits of the control
  // word ((Register & 0x7F) << 9 | (Value & 0x1FF)) from the most significant
  // down, each as clock low / data level / clock high, then hold, chip select
  // high (the clock still high) and hold. Codec 0 chooses codec 0; every other
  // value (1..255) chooses codec 1. Bit 7 of Register and bits 9..15 of Value
  // are dropped. Leaves the builder empty and idle.
  void WriteRegister(std::uint8_t Codec, std::uint8_t Register, std::uint16_t Value, std::string& Sequence);

private:
  std::unique_ptr<TCodecInterfaceBuilder> FBuilder;
};

// Replaces Sequence with codec 0's whole configuration: its eleven register
// writes (reset, registers 0 to 8, activation) joined, 583 line states.
void BuildCodec0Setup(std::string& Sequence);
// The same for codec 1, which differs from codec 0 only in register 7
// (slave instead of master of its digital audio interface).
void BuildCodec1Setup(std::string& Sequence);
