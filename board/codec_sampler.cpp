#include "board/codec_sampler.h"

namespace {

constexpr std::uint8_t ClockBit = 0x1;
constexpr std::uint8_t DataBit = 0x2;
constexpr std::uint8_t SelectBit[TCodecSampler::CodecCount] = {0x4, 0x8};
constexpr std::uint8_t LineMask = 0xF;
constexpr std::uint8_t IdleLines = 0xC;  // both selects high, clock and data low
// Counting stops here: any count above 16 is reported alike.
constexpr std::uint32_t BitCountBound = 1u << 20;
constexpr std::uint32_t WordMask = 0xFFFF;

bool Rose(std::uint8_t Before, std::uint8_t After, std::uint8_t Bit) { return !(Before & Bit) && (After & Bit); }
bool Fell(std::uint8_t Before, std::uint8_t After, std::uint8_t Bit) { return Rose(After, Before, Bit); }

}  // namespace

TCodecSampler::TCodecSampler(TCodecListener& Listener) : FListener(Listener), FLines(IdleLines) {}

void TCodecSampler::Apply(std::uint8_t LineState, std::uint64_t Offset) {
  const std::uint8_t Before = FLines;
  const std::uint8_t After = LineState & LineMask;
  FLines = After;
  for (int Codec = 0; Codec < CodecCount; ++Codec) {
    const std::uint8_t Select = SelectBit[Codec];
    TShiftRegister& Shift = FCodec[Codec];
    if (Fell(Before, After, Select)) Shift = TShiftRegister{};  // a new word begins
    if (!(After & Select) && Rose(Before, After, ClockBit)) {
      Shift.Word = ((Shift.Word << 1) | ((After & DataBit) ? 1u : 0u)) & WordMask;
      if (Shift.Bits < BitCountBound) ++Shift.Bits;
    }
    if (Rose(Before, After, Select)) EndWord(Codec, Offset);
  }
}

void TCodecSampler::EndWord(int Codec, std::uint64_t Offset) {
  TShiftRegister& Shift = FCodec[Codec];
  if (Shift.Bits == WordBits) {
    FListener.OnRegisterWrite(Offset, Codec, static_cast<int>(Shift.Word >> RegisterShift),
                              static_cast<int>(Shift.Word & ValueMask));
  } else {
    const std::string Count = Shift.Bits >= BitCountBound ? "too many bits"
                              : Shift.Bits == 1         ? "1 bit"
                                                        : std::to_string(Shift.Bits) + " bits";
    FListener.OnCodecError(Offset, "chip select of codec " + std::to_string(Codec) + " rose after " + Count +
                                       " (a register write is 16 bits)");
  }
  Shift = TShiftRegister{};
}

void TCodecSampler::Apply(std::string_view LineStates, std::uint64_t FirstOffset) {
  for (std::size_t i = 0; i < LineStates.size(); ++i) Apply(static_cast<std::uint8_t>(LineStates[i]), FirstOffset + i);
}
