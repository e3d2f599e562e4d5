// Which of the audio processor's coefficient numbers carries what. The
// mixing program on the board reads its gains and its monitor routing from
// these twelve coefficients; the window writes all of them in this order in
// every round. Relies on nothing; the values are the board program's.
#pragma once

#include <cstdint>

// Channel gains, one coefficient each.
constexpr std::uint8_t kCoefCh1Gain = 0;
constexpr std::uint8_t kCoefCh2Gain = 1;
constexpr std::uint8_t kCoefCh3Gain = 2;
constexpr std::uint8_t kCoefCh4Gain = 3;
// Monitor source selectors: exactly the chosen source's selector holds 1.0,
// the others 0; all five are 0 while no source has been chosen.
constexpr std::uint8_t kCoefMonitorCh1 = 4;
constexpr std::uint8_t kCoefMonitorCh2 = 5;
constexpr std::uint8_t kCoefMonitorCh3 = 6;
constexpr std::uint8_t kCoefMonitorCh4 = 7;
constexpr std::uint8_t kCoefMonitorMix = 8;
// The sum gain goes to two coefficients, always with the same value.
constexpr std::uint8_t kCoefSumGain = 9;
constexpr std::uint8_t kCoefSumGain2 = 10;
constexpr std::uint8_t kCoefMonitorGain = 11;
constexpr int kCoefficientCount = 12;

// Monitor sources as the mixer counts them (TMixerState::MonitorSource).
constexpr int kMonitorSourceNone = 0;
constexpr int kMonitorSourceCh1 = 1;
constexpr int kMonitorSourceCh2 = 2;
constexpr int kMonitorSourceCh3 = 3;
constexpr int kMonitorSourceCh4 = 4;
constexpr int kMonitorSourceMix = 5;

// Coefficient values are signed 8.24 fixed point: 1.0 is 2^24. A selector
// that is on holds kCoefficientOne, one that is off holds kCoefficientOff.
constexpr int kCoefficientFractionBits = 24;
constexpr std::int32_t kCoefficientOne = 0x01000000;
constexpr std::int32_t kCoefficientOff = 0;
static_assert(kCoefficientOne == std::int32_t{1} << kCoefficientFractionBits);
