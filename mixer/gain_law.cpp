#include "mixer/gain_law.h"

#include <cmath>

#include "mixer/coefficient_map.h"

namespace {

constexpr double kPositionSpan = kSliderPositionMax - kSliderPositionMin;
constexpr double kDbPerDecade = 20.0;
constexpr double kDecimalBase = 10.0;
constexpr char kPlainDecimalPoint = '.';
constexpr char kMinusSign = '-';
constexpr int kLabelDecimals = 1;
const QString kRoundedZero = QStringLiteral("0.0");
const QString kDbUnit = QStringLiteral(" dB");

// Exact in double: level has 24 significant bits, so 72 * level and the
// difference need no more than 36.
double DbOfLevel(float Level) {
  return kGainDbSpan * static_cast<double>(Level) + static_cast<double>(kGainDbMin);
}

float LimitGainDb(float GainDb) {
  if (GainDb > kGainDbMax) {
    GainDb = kGainDbMax;
  }
  if (GainDb < kGainDbMin || std::isnan(GainDb)) {
    GainDb = kGainDbMin;
  }
  return GainDb;
}

}  // namespace

float LevelOfPosition(int Position) {
  return static_cast<float>(1.0 - static_cast<double>(Position) / kPositionSpan);
}

float GainDbOfLevel(float Level) {
  return static_cast<float>(DbOfLevel(Level));
}

float LinearGainOfGainDb(float GainDb) {
  const double Exponent = static_cast<double>(LimitGainDb(GainDb)) / kDbPerDecade;
  return static_cast<float>(std::pow(kDecimalBase, Exponent));
}

std::int32_t CoefficientOfGainDb(float GainDb) {
  const float LinearGain = LinearGainOfGainDb(GainDb);
  // The product is exact; nearbyint under the default rounding mode sends a
  // product exactly halfway between two integers to the even one.
  const double Scaled = std::ldexp(static_cast<double>(LinearGain), kCoefficientFractionBits);
  return static_cast<std::int32_t>(std::nearbyint(Scaled));
}

QString LevelLabel(float Level, const QLocale& Locale) { return LevelLabel(Level, Locale.decimalPoint()); }

QString LevelLabel(float Level, const QString& DecimalPoint) {
  const double Db = DbOfLevel(Level);
  // QString::number rounds the exact binary value half away from zero and
  // always writes ASCII digits; the sign is added here so that a value that
  // rounds to zero gets none.
  QString Text = QString::number(std::fabs(Db), 'f', kLabelDecimals);
  if (Db < 0.0 && Text != kRoundedZero) {
    Text.prepend(QLatin1Char(kMinusSign));
  }
  Text.replace(QLatin1Char(kPlainDecimalPoint), DecimalPoint);
  return Text + kDbUnit;
}
