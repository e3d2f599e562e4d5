// The mixer's gain law: slider position to stored level, level to the dB
// value and to the dB label text, dB value to the processor's 8.24
// coefficient. Hides where the law rounds: to single precision at exactly
// three points (the level, the dB value, the linear gain), then to an integer
// with ties to even; everything between is double precision. Relies on the
// default floating-point rounding mode (to nearest) and on Qt only for the
// label's text and its locale.
//
// All calls are pure: they keep no state and cannot fail.
#pragma once

#include <QLocale>
#include <QString>
#include <cstdint>

// Slider positions: top (loudest) to bottom (quietest).
constexpr int kSliderPositionMin = 0;
constexpr int kSliderPositionMax = 1000;

// The dB range that a coefficient covers; the law maps level 1.0 to the top
// and level 0.0 to the bottom: dB = kGainDbSpan * level + kGainDbMin.
constexpr float kGainDbMax = 12.0F;
constexpr float kGainDbMin = -60.0F;
constexpr double kGainDbSpan = static_cast<double>(kGainDbMax) - kGainDbMin;

// The single nearest to (1000 - Position) / 1000: 1.0 at the top, 0.0 at the
// bottom. Position is not limited; the slider keeps it within 0 .. 1000.
float LevelOfPosition(int Position);

// 72 * Level - 60, rounded to single: the dB value that a gain coefficient
// is computed from.
float GainDbOfLevel(float Level);

// GainDb limited to kGainDbMax, then to kGainDbMin (a NaN counts as
// kGainDbMin), then 10^(GainDb/20) rounded to single: the linear gain.
float LinearGainOfGainDb(float GainDb);

// The linear gain of GainDb times 2^24, rounded to the nearest integer with
// ties to even: the 8.24 coefficient value. From 16777 at -60 dB to 66791300
// at +12 dB.
std::int32_t CoefficientOfGainDb(float GainDb);

// The dB label of Level: 72 * Level - 60 (not rounded to single) as
// "%.1f dB", the tenth rounded half away from zero, ASCII digits and minus
// sign, Locale's decimal separator, and no minus sign on a value that rounds
// to zero ("0,0 dB", never "-0,0 dB").
QString LevelLabel(float Level, const QLocale& Locale = QLocale::system());
// The same with the decimal separator given, for callers that read the
// locale once.
QString LevelLabel(float Level, const QString& DecimalPoint);
