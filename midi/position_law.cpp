/*
 * Converts through one rounding helper in 64-bit integers, clamping first so that the helper sees
 * no negative value.
 */
#include "midi/position_law.h"

#include <algorithm>

#include "midi/midi_message.h"

namespace {

// round(Numerator / Denominator) for non-negative values, a half up.
int RoundedQuotient(long long Numerator, long long Denominator) {
  // Position 500 gives 8191500 / 1000, computed as (16383000 + 1000) / 2000 = 8192.
  return static_cast<int>((2 * Numerator + Denominator) / (2 * Denominator));
}

int PositionOf(int Value, int Max) {
  const int value = std::clamp(Value, 0, Max);
  // The 7-bit value 64 gives 63000 / 127, rounded to 496.
  return RoundedQuotient(static_cast<long long>(kSliderPositionMax) * (Max - value), Max);
}

}  // namespace

int PositionOf14Bit(int Value) { return PositionOf(Value, kMidi14BitMax); }

int PositionOf7Bit(int Value) { return PositionOf(Value, kMidi7BitMax); }

int FourteenBitOfPosition(int Position) {
  const int position = std::clamp(Position, kSliderPositionMin, kSliderPositionMax);
  return RoundedQuotient(static_cast<long long>(kMidi14BitMax) * (kSliderPositionMax - position), kSliderPositionMax);
}
