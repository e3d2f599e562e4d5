#include "board/codec_sampler.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
// Line states taken at once, as the bytes of one 64-bit word.
constexpr std::size_t BlockStates = 8;

constexpr std::uint64_t EachByte(std::uint8_t Byte) { return 0x0101010101010101ull * Byte; }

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

std::size_t TCodecSampler::ShiftRun(const char* LineStates) {
  // The eight states as the bytes of one word, the first in the lowest byte,
  // and beside each the state before it.
  std::uint64_t Raw;
  std::memcpy(&Raw, LineStates, BlockStates);
  const std::uint64_t After = Raw & EachByte(LineMask);
  const std::uint64_t Before = After << 8 | FLines;
  const std::uint64_t Moves = (After ^ Before) & EachByte(SelectBit[0] | SelectBit[1]);
  const int Taken = Moves != 0 ? std::countr_zero(Moves) / 8 : static_cast<int>(BlockStates);
  if (Taken == 0) return 0;
  // Before the first select that moves, both stay as they were before the
  // run, and a rising clock is a bit for the codec whose select is low.
  const std::uint64_t InRun = Taken == static_cast<int>(BlockStates) ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * Taken)) - 1;
  const std::uint64_t Rising = After & ~Before & EachByte(ClockBit) & InRun;
  const bool Selected[CodecCount] = {!(FLines & SelectBit[0]), !(FLines & SelectBit[1])};
  if (Rising != 0 && (Selected[0] || Selected[1])) {
    if (Selected[0] && Selected[1]) return 0;
    TShiftRegister& Shift = FCodec[Selected[0] ? 0 : 1];
    std::uint32_t Word = Shift.Word;
    std::uint32_t Bits = Shift.Bits;
    // Each rising clock at the lowest bit of its byte; the data line is the bit above it.
    for (std::uint64_t Each = Rising; Each != 0; Each &= Each - 1) {
      Word = Word << 1 | static_cast<std::uint32_t>(After >> (std::countr_zero(Each) + 1) & 1);
      ++Bits;
    }
    Shift.Word = Word & WordMask;
    Shift.Bits = std::min(Bits, BitCountBound);
  }
  FLines = static_cast<std::uint8_t>(After >> (8 * (Taken - 1)) & LineMask);
  return static_cast<std::size_t>(Taken);
}

void TCodecSampler::Apply(std::string_view LineStates, std::uint64_t FirstOffset) {
  // Most line states only shift data bits into one codec: eight at a time
  // are taken at once up to the first chip select that moves, which is
  // sampled on its own, as are the last few states.
  const std::size_t Count = LineStates.size();
  std::size_t i = 0;
  while (i < Count) {
    if constexpr (std::endian::native == std::endian::little) {
      if (Count - i >= BlockStates) {
        const std::size_t Taken = ShiftRun(LineStates.data() + i);
        i += Taken;
        if (Taken == BlockStates) continue;
      }
    }
    Apply(static_cast<std::uint8_t>(LineStates[i]), FirstOffset + i);
    ++i;
  }
}
