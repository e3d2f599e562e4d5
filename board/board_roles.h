// What the numbers the board holds mean to a person: the role of each
// coefficient and codec register, gains in dB, the monitor route in words.
//
// The coefficient map is the mixer's (channel gains 0..3, monitor sources
// 4..8, sum gain 9 and 10, monitor gain 11); values are 8.24 fixed point, so
// the gain in dB is 20*log10(value / 2^24). The register roles are those of
// the codecs on the board. Shared by the trace, the reports and the window.
// Plain C++.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace board_roles {

constexpr int CoefficientCount = 12;      // 0..11 carry something
constexpr int FirstMonitorSource = 4;     // 4..8: channel 1..4, then the mix
constexpr int MonitorSourceCount = 5;
constexpr double UnityGain = 16777216.0;  // 1.0 in 8.24

// "channel 1 gain", "monitor source 5 (the mix)", ...; "unused" beyond 11.
std::string_view CoefficientRole(int Index);
// "reset", "left line input", ... "active control"; "unknown" for others.
std::string_view RegisterRole(int Register);
// Writes a gain in dB with its sign and two decimals: the default writes
// "+0.05" with a point in every locale; the window passes one that follows
// the user's locale.
using TDbFormat = std::string (*)(double Db);
std::string PointDb(double Db);
// "+0.05 dB", "-60.00 dB"; "off" for 0; a negative value is "inverted, ..." of its magnitude.
std::string GainDbText(std::int32_t Value, TDbFormat Format = PointDb);
// The same with the point, appended to Text.
void AppendGainDb(std::string& Text, std::int32_t Value);
// The sources 4..8 switched on, in words: "channel 2", "channel 1 and the mix",
// "none" when all written ones are 0, "not set" when none is written yet.
std::string MonitorRouteText(const std::map<int, std::int32_t>& Coefficients);
// "0x01016B2A": 32 bits as eight hex digits.
std::string Hex32(std::uint32_t Value);
void AppendHex32(std::string& Text, std::uint32_t Value);
// "0x117": a register value as three hex digits.
std::string HexRegister(int Value);
void AppendHexRegister(std::string& Text, int Value);

}  // namespace board_roles
