/*
 * Puts the board's raw numbers into words, hex and decibels by table lookup and the 8.24 gain
 * formula. Lookups outside the tables give a fixed word instead of failing, so callers can pass an
 * index as it came from the board. The hex helpers and MonitorRouteText work from their arguments
 * alone, while AppendGainDb also keeps a small cache per thread that affects its speed but not its
 * text.
 */
#include "board/board_roles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/text_format.h"

namespace board_roles {

namespace {

constexpr int MonitorMixSource = FirstMonitorSource + 4;

// The position in this table is the coefficient's index, so the order must follow the mixer's map.
// An entry left out at the end would still compile and give an empty role.
const std::string_view CoefficientRoles[CoefficientCount] = {
    "channel 1 gain",
    "channel 2 gain",
    "channel 3 gain",
    "channel 4 gain",
    "monitor source 1 (channel 1)",
    "monitor source 2 (channel 2)",
    "monitor source 3 (channel 3)",
    "monitor source 4 (channel 4)",
    "monitor source 5 (the mix)",
    "sum gain",
    "sum gain, second coefficient",
    "monitor gain",
};

const std::map<int, std::string_view> RegisterRoles = {
    {0, "left line input"},
    {1, "right line input"},
    {2, "left headphone output"},
    {3, "right headphone output"},
    {4, "analogue audio path control"},
    {5, "digital audio path control"},
    {6, "power-down control"},
    {7, "digital audio interface format"},
    {8, "sampling control"},
    {9, "active control"},
    {15, "reset"},
};

// The gain of Value's magnitude in dB (Value not 0).
double MagnitudeDb(std::int32_t Value) {
  // The value becomes a double before its sign is dropped, because the magnitude of -2147483648
  // does not fit in 32 bits; it comes out as 128 times unity, 42.14 dB. Zero would give minus
  // infinity, so callers handle it first.
  return 20.0 * std::log10(std::fabs(static_cast<double>(Value)) / UnityGain);
}

std::string MonitorSourceName(int Index) {
  if (Index == MonitorMixSource) return "the mix";
  return "channel " + std::to_string(Index - FirstMonitorSource + 1);
}

std::string JoinWithAnd(const std::vector<std::string>& Parts) {
  std::string Text;
  for (std::size_t i = 0; i < Parts.size(); ++i) {
    // Three parts join as "channel 1, channel 2 and the mix"; a single part gets no separator.
    if (i > 0) Text += i + 1 == Parts.size() ? " and " : ", ";
    Text += Parts[i];
  }
  return Text;
}

}  // namespace

std::string_view CoefficientRole(int Index) {
  if (Index < 0 || Index >= CoefficientCount) return "unused";
  return CoefficientRoles[Index];
}

std::string_view RegisterRole(int Register) {
  auto Found = RegisterRoles.find(Register);
  return Found == RegisterRoles.end() ? "unknown" : Found->second;
}

std::string PointDb(double Db) {
  std::string Text;
  text_format::AppendFixed(Text, Db, 2, true);
  return Text;
}

std::string GainDbText(std::int32_t Value, TDbFormat Format) {
  if (Value == 0) return "off";
  const std::string Db = Format(MagnitudeDb(Value)) + " dB";
  return Value < 0 ? "inverted, " + Db : Db;
}

void AppendGainDb(std::string& Text, std::int32_t Value) {
  // The mixer sends the same few gains again and again: the text of each
  // recent one is kept, so that a trace of millions of frames computes few
  // logarithms. One cache per thread; the texts are the same either way.
  struct TEntry {
    std::int32_t Value = 0;
    std::uint8_t Length = 0;  // 0: empty (no text is empty)
    char Text[31];
  };
  constexpr std::size_t CacheEntries = 64;
  thread_local TEntry Cache[CacheEntries];
  // The low six bits of the value choose the slot; the unsigned cast keeps the index from going
  // negative, so -1 uses slot 63. Values that share a slot, such as 0 and 0x01000000, replace each
  // other.
  TEntry& Entry = Cache[static_cast<std::uint32_t>(Value) % CacheEntries];
  // Length has to be tested as well as Value: a fresh entry holds Value 0, which would otherwise
  // pass for a cached "off" and append no text.
  if (Entry.Length == 0 || Entry.Value != Value) {
    std::string Made;
    if (Value == 0) {
      Made = "off";
    } else {
      if (Value < 0) Made = "inverted, ";
      text_format::AppendFixed(Made, MagnitudeDb(Value), 2, true);
      Made += " dB";
    }
    Entry.Value = Value;
    // The longest texts, such as "inverted, -144.49 dB" for -1, have 20 characters and fit in the
    // 31 bytes. The text is stored without a terminator, so Length is needed to read it back.
    Entry.Length = static_cast<std::uint8_t>(std::min(Made.size(), sizeof Entry.Text));
    Made.copy(Entry.Text, Entry.Length);
  }
  Text.append(Entry.Text, Entry.Length);
}

std::string MonitorRouteText(const std::map<int, std::int32_t>& Coefficients) {
  std::vector<std::string> On;
  bool AnyWritten = false;
  for (int Index = FirstMonitorSource; Index < FirstMonitorSource + MonitorSourceCount; ++Index) {
    auto Found = Coefficients.find(Index);
    if (Found == Coefficients.end()) continue;
    AnyWritten = true;
    // A negative selector counts as on too, since the test is for anything other than 0.
    if (Found->second != 0) On.push_back(MonitorSourceName(Index));
  }
  if (!AnyWritten) return "not set";
  return On.empty() ? "none" : JoinWithAnd(On);
}

std::string Hex32(std::uint32_t Value) {
  std::string Text;
  AppendHex32(Text, Value);
  return Text;
}

void AppendHex32(std::string& Text, std::uint32_t Value) {
  Text += "0x";
  text_format::AppendHex(Text, Value, 8);
}

std::string HexRegister(int Value) {
  std::string Text;
  AppendHexRegister(Text, Value);
  return Text;
}

void AppendHexRegister(std::string& Text, int Value) {
  Text += "0x";
  text_format::AppendHex(Text, static_cast<unsigned>(Value), 3);
}

}  // namespace board_roles
