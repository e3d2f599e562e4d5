// The codecs' side of the three control lines: turns line states back into
// register writes, sampled as a real codec samples its control port.
//
// A line state's code is CS1*8 + CS0*4 + data*2 + clock (chip selects active
// low). While a codec's chip select is low it shifts in the data line on each
// rising clock edge, most significant bit first; when its chip select rises
// after exactly 16 bits the word is a write: register = word >> 9, value =
// word & 0x1FF. Any other count is an error, not a write. The lines keep their
// levels between codec frames; they start idle (both selects high, clock and
// data low). Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Receives the writes and errors the sampler finds, in line-state order.
class TCodecListener {
public:
  virtual ~TCodecListener() = default;
  // Offset is that of the line state in which the chip select rose.
  virtual void OnRegisterWrite(std::uint64_t Offset, int Codec, int Register, int Value) = 0;
  virtual void OnCodecError(std::uint64_t Offset, const std::string& Message) = 0;
};

class TCodecSampler {
public:
  static constexpr int CodecCount = 2;
  static constexpr int WordBits = 16;
  static constexpr int RegisterShift = 9;
  static constexpr int ValueMask = 0x1FF;

  // Listener is not owned and must outlive the sampler.
  explicit TCodecSampler(TCodecListener& Listener);

  // Sets the lines to LineState (low four bits used) and samples the change.
  // In one step a falling chip select is taken first (it starts a new word),
  // then a rising clock (a bit for every codec whose select is now low), then
  // a rising chip select (the word ends). Never fails; errors go to the listener.
  void Apply(std::uint8_t LineState, std::uint64_t Offset);
  // Applies each of LineStates in turn, the first at FirstOffset, the next
  // at FirstOffset + 1, and so on.
  void Apply(std::string_view LineStates, std::uint64_t FirstOffset);
  // The levels of the four lines now, as a line-state code.
  std::uint8_t Lines() const { return FLines; }

private:
  struct TShiftRegister {
    std::uint32_t Word = 0;
    std::uint32_t Bits = 0;  // counted up to a bound, so it cannot wrap
  };

  // Shifts the data line of Lines into Shift (a rising clock, select low).
  static void ShiftIn(TShiftRegister& Shift, std::uint8_t Lines);
  // Of the eight line states at LineStates, applies at once those before the
  // first in which a chip select moves, and returns how many it took; none
  // when both codecs are selected and a clock rises. Little-endian machines only.
  std::size_t ShiftRun(const char* LineStates);
  // Acts on the events of one change of the lines (see the .cpp's table).
  void ApplyEvents(std::uint8_t Events, std::uint8_t After, std::uint64_t Offset);
  // The chip select of Codec rose at Offset: reports the word shifted in
  // (a write, or an error when it is not 16 bits) and clears it.
  void EndWord(int Codec, std::uint64_t Offset);

  TCodecListener& FListener;
  std::uint8_t FLines;
  TShiftRegister FCodec[CodecCount];
};
