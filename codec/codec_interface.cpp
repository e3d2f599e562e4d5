#include "codec/codec_interface.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::uint8_t LineLow = 0;
constexpr std::uint8_t LineHigh = 1;

// Weights of the lines in a line-state character.
constexpr std::uint8_t SclkWeight = 1;
constexpr std::uint8_t SdinWeight = 2;
constexpr std::uint8_t Cs0Weight = 4;
constexpr std::uint8_t Cs1Weight = 8;

// The control word: register number in bits 15..9, value in bits 8..0.
constexpr unsigned RegisterMask = 0x7F;
constexpr unsigned RegisterShift = 9;
constexpr unsigned ValueMask = 0x1FF;
constexpr int ControlWordBits = 16;

constexpr std::uint8_t Codec0 = 0;
constexpr std::uint8_t Codec1 = 1;

struct TCodecRegisterSetting {
  std::uint8_t Register;
  std::uint16_t Codec0Value;
  std::uint16_t Codec1Value;
};

constexpr std::size_t CodecSetupWrites = 11;

// Written at start-up, in this order: the reset first, then registers 0 to 8,
// and the activation last, once the codec is configured.
constexpr std::array<TCodecRegisterSetting, CodecSetupWrites> CodecRegisterSet{{
    {15, 0x000, 0x000}, // reset
    {0, 0x117, 0x117},  // left line input: 0 dB, unmuted, both channels
    {1, 0x117, 0x117},  // right line input: 0 dB, unmuted, both channels
    {2, 0x1F9, 0x1F9},  // left headphone output: 0 dB, zero cross, both channels
    {3, 0x1F9, 0x1F9},  // right headphone output: 0 dB, zero cross, both channels
    {4, 0x012, 0x012},  // analogue path: DAC to output, line input to ADC, mic muted
    {5, 0x001, 0x001},  // digital path: ADC high-pass control, no de-emphasis, no soft mute
    {6, 0x000, 0x000},  // power-down: nothing powered down
    {7, 0x046, 0x006},  // interface: I2S, 20 bits; codec 0 master, codec 1 slave
    {8, 0x000, 0x000},  // sampling: normal mode, 256 fs
    {9, 0x001, 0x001},  // interface active
}};

std::uint16_t ControlWord(std::uint8_t Register, std::uint16_t Value) {
  return static_cast<std::uint16_t>(((Register & RegisterMask) << RegisterShift) | (Value & ValueMask));
}

void BuildSetup(std::uint8_t Codec, std::string& Sequence) {
  TCodecInterface Interface;
  Sequence.clear();
  std::string Write;
  for (const TCodecRegisterSetting& Setting : CodecRegisterSet) {
    const std::uint16_t Value = Codec == Codec0 ? Setting.Codec0Value : Setting.Codec1Value;
    Interface.WriteRegister(Codec, Setting.Register, Value, Write);
    Sequence += Write;
  }
}

} // namespace

TCodecInterfaceBuilder::TCodecInterfaceBuilder()
    : FCS0(LineHigh), FCS1(LineHigh), FSCLK(LineLow), FSDIN(LineLow) {}

void TCodecInterfaceBuilder::Emit() {
  FSequence += static_cast<char>(FCS1 * Cs1Weight + FCS0 * Cs0Weight + FSDIN * SdinWeight + FSCLK * SclkWeight);
}

void TCodecInterfaceBuilder::Clear() { FSequence.clear(); }

void TCodecInterfaceBuilder::Hold() { Emit(); }

void TCodecInterfaceBuilder::SetLine(std::uint8_t& Line, std::uint8_t Level) {
  Line = Level;
  Emit();
}

void TCodecInterfaceBuilder::SelectCodec0() { SetLine(FCS0, LineLow); }
void TCodecInterfaceBuilder::DeselectCodec0() { SetLine(FCS0, LineHigh); }
void TCodecInterfaceBuilder::SelectCodec1() { SetLine(FCS1, LineLow); }
void TCodecInterfaceBuilder::DeselectCodec1() { SetLine(FCS1, LineHigh); }
void TCodecInterfaceBuilder::ClockHigh() { SetLine(FSCLK, LineHigh); }
void TCodecInterfaceBuilder::ClockLow() { SetLine(FSCLK, LineLow); }
void TCodecInterfaceBuilder::DataHigh() { SetLine(FSDIN, LineHigh); }
void TCodecInterfaceBuilder::DataLow() { SetLine(FSDIN, LineLow); }

void TCodecInterfaceBuilder::TakeSequence(std::string& Sequence) {
  Sequence = FSequence;
  FSequence.clear();
  FCS0 = LineHigh;
  FCS1 = LineHigh;
  FSCLK = LineLow;
  FSDIN = LineLow;
}

TCodecInterface::TCodecInterface() : FBuilder(std::make_unique<TCodecInterfaceBuilder>()) {}

TCodecInterface::~TCodecInterface() = default;

void TCodecInterface::WriteRegister(std::uint8_t Codec, std::uint8_t Register, std::uint16_t Value,
                                    std::string& Sequence) {
  const bool ToCodec0 = Codec == Codec0;
  const std::uint16_t Word = ControlWord(Register, Value);

  // The lines are idle here: construction and every TakeSequence leave them so.
  FBuilder->Clear();
  if (ToCodec0) {
    FBuilder->SelectCodec0();
  } else {
    FBuilder->SelectCodec1();
  }
  FBuilder->Hold();

  // The codec samples data on the rising clock, so data changes only while
  // the clock is low.
  for (int Bit = ControlWordBits - 1; Bit >= 0; --Bit) {
    FBuilder->ClockLow();
    if ((Word >> Bit) & 1U) {
      FBuilder->DataHigh();
    } else {
      FBuilder->DataLow();
    }
    FBuilder->ClockHigh();
  }

  // The chip select rises while the clock is still high: that completes the word.
  FBuilder->Hold();
  if (ToCodec0) {
    FBuilder->DeselectCodec0();
  } else {
    FBuilder->DeselectCodec1();
  }
  FBuilder->Hold();

  FBuilder->TakeSequence(Sequence);
}

void BuildCodec0Setup(std::string& Sequence) { BuildSetup(Codec0, Sequence); }

void BuildCodec1Setup(std::string& Sequence) { BuildSetup(Codec1, Sequence); }
