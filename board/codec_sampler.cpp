#include "board/codec_sampler.h"

#include "board/board_limits.h"

namespace {

constexpr std::uint8_t ClockBit = 0x1;
constexpr std::uint8_t DataBit = 0x2;
constexpr std::uint8_t SelectBit[TCodecSampler::CodecCount] = {0x4, 0x8};
constexpr std::uint8_t LineMask = 0xF;
constexpr std::uint8_t IdleLines = 0xC;  // both selects high, clock and data low
// Counting stops here: any count above 16 is reported alike.
constexpr std::uint32_t BitCountBound = board_limits::CountedBits;
constexpr std::uint32_t WordMask = 0xFFFF;
constexpr bool Rose(std::uint8_t Before, std::uint8_t After, std::uint8_t Bit) { return !(Before & Bit) && (After & Bit); }
constexpr bool Fell(std::uint8_t Before, std::uint8_t After, std::uint8_t Bit) { return Rose(After, Before, Bit); }

// What a change of the lines from Before to After means to each codec, as
// bits: its select fell (a new word), it shifts in a bit, its select rose.
constexpr std::uint8_t SelectFell = 0x1;
constexpr std::uint8_t ShiftsBit = 0x2;
constexpr std::uint8_t SelectRose = 0x4;
constexpr int EventBitsPerCodec = 3;
constexpr int LineCodes = 16;

constexpr std::uint8_t CodecEvents(std::uint8_t Before, std::uint8_t After, int Codec) {
  const std::uint8_t Select = SelectBit[Codec];
  return static_cast<std::uint8_t>((Fell(Before, After, Select) ? SelectFell : 0) |
                                   (!(After & Select) && Rose(Before, After, ClockBit) ? ShiftsBit : 0) |
                                   (Rose(Before, After, Select) ? SelectRose : 0));
}

// The events of every change, indexed by Before * 16 + After; most changes
// (the clock falling, the data line moving) mean nothing to either codec.
struct TEventTable {
  std::uint8_t Events[LineCodes * LineCodes] = {};
  constexpr TEventTable() {
    for (int Before = 0; Before < LineCodes; ++Before)
      for (int After = 0; After < LineCodes; ++After)
        for (int Codec = 0; Codec < TCodecSampler::CodecCount; ++Codec)
          Events[Before * LineCodes + After] |= static_cast<std::uint8_t>(
              CodecEvents(static_cast<std::uint8_t>(Before), static_cast<std::uint8_t>(After), Codec)
              << (EventBitsPerCodec * Codec));
  }
};
constexpr TEventTable EventTable;

}  // namespace

TCodecSampler::TCodecSampler(TCodecListener& Listener) : FListener(Listener), FLines(IdleLines) {}

void TCodecSampler::Apply(std::uint8_t LineState, std::uint64_t Offset) {
  const std::uint8_t After = LineState & LineMask;
  const std::uint8_t Events = EventTable.Events[FLines * LineCodes + After];
  FLines = After;
  if (Events != 0) ApplyEvents(Events, After, Offset);
}

void TCodecSampler::ShiftIn(TShiftRegister& Shift, std::uint8_t Lines) {
  Shift.Word = ((Shift.Word << 1) | ((Lines & DataBit) ? 1u : 0u)) & WordMask;
  if (Shift.Bits < BitCountBound) ++Shift.Bits;
}

void TCodecSampler::ApplyEvents(std::uint8_t Events, std::uint8_t After, std::uint64_t Offset) {
  for (int Codec = 0; Codec < CodecCount; ++Codec) {
    const std::uint8_t Mine = static_cast<std::uint8_t>(Events >> (EventBitsPerCodec * Codec));
    TShiftRegister& Shift = FCodec[Codec];
    if (Mine & SelectFell) Shift = TShiftRegister{};  // a new word begins
    if (Mine & ShiftsBit) ShiftIn(Shift, After);
    if (Mine & SelectRose) EndWord(Codec, Offset);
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
