// Codec register writes as sequences of line states for the board's codec
// control lines (clock, data, and one active-low chip select per codec).
// A line-state character's code is CS1*8 + CS0*4 + SDIN*2 + SCLK.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class TCodecInterfaceBuilder {
public:
  TCodecInterfaceBuilder();
  void Emit();
  void Clear();
  void Hold();
  void SelectCodec0();
  void DeselectCodec0();
  void SelectCodec1();
  void DeselectCodec1();
  void ClockHigh();
  void ClockLow();
  void DataHigh();
  void DataLow();
  void TakeSequence(std::string& Sequence);

private:
  std::string FSequence;
  std::uint8_t FCS0;
  std::uint8_t FCS1;
  std::uint8_t FSCLK;
  std::uint8_t FSDIN;
};

class TCodecInterface {
public:
  TCodecInterface();
  virtual ~TCodecInterface();
  void WriteRegister(std::uint8_t Codec, std::uint8_t Register, std::uint16_t Value, std::string& Sequence);

private:
  std::unique_ptr<TCodecInterfaceBuilder> FBuilder;
};

void BuildCodec0Setup(std::string& Sequence);
void BuildCodec1Setup(std::string& Sequence);
