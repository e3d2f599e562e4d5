#include "mixer/fader_law.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr long long kSpan = kSliderPositionMax - kSliderPositionMin;

// round(Numerator / Denominator) for non-negative values, a half up.
long long RoundedQuotient(long long Numerator, long long Denominator) {
  return (2 * Numerator + Denominator) / (2 * Denominator);
}

}  // namespace

int PositionOfValue(long long Value, long long Max) {
  const long long value = std::clamp(Value, 0LL, Max);
  // A half rounds the value up, so the position down: round((Max - v) * span / Max)
  // with halves towards the top is span - round(v * span / Max) with halves up.
  return kSliderPositionMax - static_cast<int>(RoundedQuotient(value * kSpan, Max));
}

long long ValueOfPosition(int Position, long long Max) {
  const int position = std::clamp(Position, kSliderPositionMin, kSliderPositionMax);
  return RoundedQuotient(Max * (kSliderPositionMax - position), kSpan);
}

int PositionOfFraction(double Fraction) {
  if (std::isnan(Fraction)) return kSliderPositionMax;
  const double fraction = std::clamp(Fraction, 0.0, 1.0);
  // Halves up in the value, as in the integer form.
  return kSliderPositionMax - static_cast<int>(std::floor(fraction * static_cast<double>(kSpan) + 0.5));
}

double FractionOfPosition(int Position) {
  const int position = std::clamp(Position, kSliderPositionMin, kSliderPositionMax);
  return static_cast<double>(kSliderPositionMax - position) / static_cast<double>(kSpan);
}

int PositionOfGainDb(double GainDb) {
  if (std::isnan(GainDb)) return kSliderPositionMax;
  return PositionOfFraction((GainDb - kGainDbMin) / kGainDbSpan);
}
