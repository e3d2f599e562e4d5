// The gain law over every slider position, against a reference that reaches
// the same numbers another way: each rounding to single is checked as "no
// neighbouring single lies nearer" (exact comparisons for the level and the
// dB value, against powl for the linear gain), and the coefficient is rounded
// by integer arithmetic on the single's bits.
#include "mixer/gain_law.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "mixer/coefficient_map.h"

namespace {

constexpr std::int32_t kCoefficientAtTop = 66791300;  // +12 dB
constexpr std::int32_t kCoefficientAtBottom = 16777;  // -60 dB
const QLocale kCommaLocale(QLocale::German, QLocale::Germany);
const QLocale kPointLocale = QLocale::c();

std::uint32_t BitsOf(float Value) { return std::bit_cast<std::uint32_t>(Value); }

// True when Candidate is the single nearest to Target / Scale, ties to even.
// Candidate * Scale and Target must be exact in long double, which holds for
// the level (24 bits times 1000) and the dB value (at most 36 bits).
bool IsNearestSingle(float Candidate, long double Scale, long double Target) {
  const auto DistanceOf = [&](float Single) {
    return std::fabs(static_cast<long double>(Single) * Scale - Target);
  };
  const long double Own = DistanceOf(Candidate);
  const long double Above = DistanceOf(std::nextafter(Candidate, std::numeric_limits<float>::infinity()));
  const long double Below = DistanceOf(std::nextafter(Candidate, -std::numeric_limits<float>::infinity()));
  if (Own > Above || Own > Below) {
    return false;
  }
  const bool Tied = Own == Above || Own == Below;
  return !Tied || (BitsOf(Candidate) & 1U) == 0;
}

long double ExactDbOfLevel(float Level) { return 72.0L * Level - 60.0L; }

long double ExactLinearGain(float GainDb) { return std::pow(10.0L, static_cast<long double>(GainDb) / 20.0L); }

// Gain * 2^24 rounded to the nearest integer, ties to even, from the bits of
// a positive normal single: mantissa M with its hidden bit, exponent field E,
// so the product is M * 2^(E - 126).
std::int32_t FixedPointOfSingle(float Gain) {
  constexpr int kMantissaBits = 23;
  constexpr std::uint32_t kMantissaMask = (1U << kMantissaBits) - 1;
  constexpr int kExponentMask = 0xFF;
  constexpr int kShiftBias = 126;
  const std::uint32_t Bits = BitsOf(Gain);
  const std::int64_t Mantissa = (Bits & kMantissaMask) | (1U << kMantissaBits);
  const int Shift = static_cast<int>((Bits >> kMantissaBits) & kExponentMask) - kShiftBias;
  if (Shift >= 0) {
    return static_cast<std::int32_t>(Mantissa << Shift);
  }
  const std::int64_t Quotient = Mantissa >> -Shift;
  const std::int64_t Remainder = Mantissa & ((std::int64_t{1} << -Shift) - 1);
  const std::int64_t Half = std::int64_t{1} << (-Shift - 1);
  const bool Up = Remainder > Half || (Remainder == Half && (Quotient & 1) != 0);
  return static_cast<std::int32_t>(Quotient + (Up ? 1 : 0));
}

std::int32_t CoefficientOfPosition(int Position) {
  return CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(Position)));
}

struct TReferenceRow {
  int Position;
  std::uint32_t LevelBits;
  float GainDb;
  std::uint32_t LinearGainBits;
  std::int32_t Coefficient;
  const char* Label;  // with a point as separator
};

const TReferenceRow kReferenceRows[] = {
    {0, 0x3F800000, 12.0F, 0x407EC9E1, 66791300, "12.0 dB"},
    {1, 0x3F7FBE77, 11.928001F, 0x407CAF72, 66239944, "11.9 dB"},
    {166, 0x3F558106, 0.047999382F, 0x3F80B595, 16870186, "0.0 dB"},
    {167, 0x3F553F7D, -0.023999691F, 0x3F7F4B2B, 16730923, "0.0 dB"},
    {250, 0x3F400000, -6.0F, 0x3F004DCE, 8408526, "-6.0 dB"},
    {251, 0x3F3FBE77, -6.071999F, 0x3EFE7D55, 8339114, "-6.1 dB"},
    {500, 0x3F000000, -24.0F, 0x3D813856, 1058571, "-24.0 dB"},
    {999, 0x3A83126F, -59.928001F, 0x3A8429BA, 16917, "-59.9 dB"},
    {1000, 0x00000000, -60.0F, 0x3A83126F, 16777, "-60.0 dB"},
};

QString WithComma(const char* PointText) { return QString::fromLatin1(PointText).replace('.', ','); }

TEST(GainLaw, ReferencePositionsGiveTheirLevelDbGainCoefficientAndLabel) {
  for (const TReferenceRow& Row : kReferenceRows) {
    SCOPED_TRACE(Row.Position);
    const float Level = LevelOfPosition(Row.Position);
    EXPECT_EQ(BitsOf(Level), Row.LevelBits);
    const float GainDb = GainDbOfLevel(Level);
    EXPECT_EQ(BitsOf(GainDb), BitsOf(Row.GainDb));
    EXPECT_EQ(BitsOf(LinearGainOfGainDb(GainDb)), Row.LinearGainBits);
    EXPECT_EQ(CoefficientOfGainDb(GainDb), Row.Coefficient);
    EXPECT_EQ(LevelLabel(Level, kPointLocale), QString::fromLatin1(Row.Label));
    EXPECT_EQ(LevelLabel(Level, kCommaLocale), WithComma(Row.Label));
  }
}

TEST(GainLaw, CoefficientLimitsTheDbValueToPlus12AndMinus60) {
  const float Infinity = std::numeric_limits<float>::infinity();
  const struct {
    float GainDb;
    std::int32_t Coefficient;
  } Cases[] = {
      {12.0F, kCoefficientAtTop},
      {std::nextafter(12.0F, Infinity), kCoefficientAtTop},
      {15.0F, kCoefficientAtTop},
      {Infinity, kCoefficientAtTop},
      {-60.0F, kCoefficientAtBottom},
      {std::nextafter(-60.0F, -Infinity), kCoefficientAtBottom},
      {-80.0F, kCoefficientAtBottom},
      {-Infinity, kCoefficientAtBottom},
      {std::numeric_limits<float>::quiet_NaN(), kCoefficientAtBottom},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.GainDb);
    EXPECT_EQ(CoefficientOfGainDb(Case.GainDb), Case.Coefficient);
  }
  // Just inside the bounds the value moves, so the limits are not wider.
  EXPECT_LT(CoefficientOfGainDb(std::nextafter(12.0F, 0.0F)), kCoefficientAtTop);
  EXPECT_GT(CoefficientOfGainDb(-59.99F), kCoefficientAtBottom);
}

TEST(GainLaw, ZeroDbIsExactlyOne) {
  EXPECT_EQ(CoefficientOfGainDb(0.0F), kCoefficientOne);
}

TEST(GainLaw, Position251IsAnExactHalfAndGoesToEven) {
  const float GainDb = GainDbOfLevel(LevelOfPosition(251));
  EXPECT_EQ(std::ldexp(static_cast<double>(LinearGainOfGainDb(GainDb)), kCoefficientFractionBits), 8339114.5);
  EXPECT_EQ(CoefficientOfGainDb(GainDb), 8339114);
}

TEST(GainLaw, Position1DependsOnRoundingTheLinearGainToSingle) {
  const float GainDb = GainDbOfLevel(LevelOfPosition(1));
  const double Unrounded = std::pow(10.0, static_cast<double>(GainDb) / 20.0) * 16777216.0;
  ASSERT_EQ(std::nearbyint(Unrounded), 66239945.0);
  EXPECT_EQ(CoefficientOfGainDb(GainDb), 66239944);
}

TEST(GainLaw, EveryPositionMatchesTheExactReference) {
  for (int Position = kSliderPositionMin; Position <= kSliderPositionMax; ++Position) {
    SCOPED_TRACE(Position);
    const float Level = LevelOfPosition(Position);
    ASSERT_TRUE(IsNearestSingle(Level, kSliderPositionMax, kSliderPositionMax - Position)) << Level;
    const float GainDb = GainDbOfLevel(Level);
    ASSERT_TRUE(IsNearestSingle(GainDb, 1.0L, ExactDbOfLevel(Level))) << GainDb;
    const float Gain = LinearGainOfGainDb(GainDb);
    ASSERT_TRUE(IsNearestSingle(Gain, 1.0L, ExactLinearGain(GainDb))) << Gain;
    ASSERT_EQ(CoefficientOfGainDb(GainDb), FixedPointOfSingle(Gain));
  }
}

// The law computed in double with one of its roundings left out or the
// wrong tie rule, to show that the range holds positions that tell each
// fault apart from the real law.
struct TFaultyLaw {
  bool RoundLevel = true;
  bool RoundDb = true;
  bool RoundGain = true;
  bool TiesToEven = true;
};

std::int32_t CoefficientByFaultyLaw(int Position, const TFaultyLaw& Law) {
  double Level = 1.0 - Position / 1000.0;
  if (Law.RoundLevel) {
    Level = static_cast<float>(Level);
  }
  double GainDb = 72.0 * Level - 60.0;
  if (Law.RoundDb) {
    GainDb = static_cast<float>(GainDb);
  }
  double Gain = std::pow(10.0, GainDb / 20.0);
  if (Law.RoundGain) {
    Gain = static_cast<float>(Gain);
  }
  const double Scaled = Gain * 16777216.0;
  return static_cast<std::int32_t>(Law.TiesToEven ? std::nearbyint(Scaled) : std::round(Scaled));
}

int PositionsWhereLawDiffers(const TFaultyLaw& Law) {
  int Count = 0;
  for (int Position = kSliderPositionMin; Position <= kSliderPositionMax; ++Position) {
    Count += CoefficientByFaultyLaw(Position, Law) != CoefficientOfPosition(Position) ? 1 : 0;
  }
  return Count;
}

// Each rounding to single changes dozens to hundreds of coefficients (298,
// 54 and 143 today); the tie rule decides exactly 33.
TEST(GainLaw, EachRoundingAndTheTieRuleDecideSomePositions) {
  constexpr int kDozens = 24;
  EXPECT_EQ(PositionsWhereLawDiffers({}), 0);
  EXPECT_GE(PositionsWhereLawDiffers({.RoundLevel = false}), kDozens);
  EXPECT_GE(PositionsWhereLawDiffers({.RoundDb = false}), kDozens);
  EXPECT_GE(PositionsWhereLawDiffers({.RoundGain = false}), kDozens);
  EXPECT_EQ(PositionsWhereLawDiffers({.TiesToEven = false}), 33);
}

TEST(GainLaw, LevelDbAndCoefficientFallStrictlyFromTopToBottom) {
  EXPECT_EQ(LevelOfPosition(kSliderPositionMin), 1.0F);
  EXPECT_EQ(LevelOfPosition(kSliderPositionMax), 0.0F);
  EXPECT_EQ(CoefficientOfPosition(kSliderPositionMin), kCoefficientAtTop);
  EXPECT_EQ(CoefficientOfPosition(kSliderPositionMax), kCoefficientAtBottom);
  for (int Position = kSliderPositionMin + 1; Position <= kSliderPositionMax; ++Position) {
    SCOPED_TRACE(Position);
    ASSERT_LT(LevelOfPosition(Position), LevelOfPosition(Position - 1));
    ASSERT_LT(GainDbOfLevel(LevelOfPosition(Position)), GainDbOfLevel(LevelOfPosition(Position - 1)));
    ASSERT_LT(CoefficientOfPosition(Position), CoefficientOfPosition(Position - 1));
  }
}

TEST(GainLabel, Position167RoundsToZeroWithoutMinusSign) {
  const float Level = LevelOfPosition(167);
  ASSERT_LT(72.0 * Level - 60.0, 0.0);
  EXPECT_EQ(LevelLabel(Level, kCommaLocale), QStringLiteral("0,0 dB"));
  EXPECT_EQ(LevelLabel(Level, kPointLocale), QStringLiteral("0.0 dB"));
}

// Every label is the dB value to the nearest tenth, written "%.1f dB" with
// the locale's separator, and never a negative zero.
TEST(GainLabel, EveryPositionShowsItsDbValueToOneDecimal) {
  const QRegularExpression PointForm(QStringLiteral("^-?[0-9]+\\.[0-9] dB$"));
  for (int Position = kSliderPositionMin; Position <= kSliderPositionMax; ++Position) {
    SCOPED_TRACE(Position);
    const float Level = LevelOfPosition(Position);
    const QString PointText = LevelLabel(Level, kPointLocale);
    ASSERT_TRUE(PointForm.match(PointText).hasMatch()) << PointText.toStdString();
    ASSERT_FALSE(PointText.startsWith(QStringLiteral("-0.0")));
    const double Tenths = PointText.chopped(3).toDouble() * 10.0;
    EXPECT_LE(std::fabs(Tenths - ExactDbOfLevel(Level) * 10.0L), 0.5L) << PointText.toStdString();
    EXPECT_EQ(LevelLabel(Level, kCommaLocale), WithComma(PointText.toLatin1().constData()));
  }
  EXPECT_EQ(LevelLabel(LevelOfPosition(kSliderPositionMin), kCommaLocale), QStringLiteral("12,0 dB"));
  EXPECT_EQ(LevelLabel(LevelOfPosition(kSliderPositionMax), kCommaLocale), QStringLiteral("-60,0 dB"));
}

// Only the decimal separator comes from the locale: digits and the minus
// sign stay ASCII even where the locale writes its own (Swedish uses U+2212
// for minus).
TEST(GainLabel, OnlyTheSeparatorFollowsTheLocale) {
  const float Level = LevelOfPosition(251);
  const struct {
    QLocale Locale;
    const char* Text;
  } Cases[] = {
      {kPointLocale, "-6.1 dB"},
      {kCommaLocale, "-6,1 dB"},
      {QLocale(QLocale::Swedish, QLocale::Sweden), "-6,1 dB"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "-6.1 dB"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Locale.name().toStdString());
    EXPECT_EQ(LevelLabel(Level, Case.Locale), QString::fromLatin1(Case.Text));
  }
}

// A dB value exactly halfway between two tenths goes away from zero. No
// slider position comes near such a tie, but levels of k/32 with k odd give
// one: 72 * 3/32 - 60 = -53.25 and 72 * 29/32 - 60 = 5.25, where ties to even
// would write -53.2 and 5.2.
TEST(GainLabel, ExactHalfTenthRoundsAwayFromZero) {
  EXPECT_EQ(LevelLabel(3.0F / 32.0F, kPointLocale), QStringLiteral("-53.3 dB"));
  EXPECT_EQ(LevelLabel(29.0F / 32.0F, kPointLocale), QStringLiteral("5.3 dB"));
}

}  // namespace
