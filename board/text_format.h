// Numbers as text for everything the board prints for programs and scripts
// (traces, reports, JSON messages): the same bytes in every locale, a point
// before the decimals, and no printf, so that a trace of millions of frames
// costs little. Each call appends to Text. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text_format {

// 1234 as "1234".
void AppendDecimal(std::string& Text, std::uint64_t Value);
// -5 as "-5".
void AppendSigned(std::string& Text, std::int64_t Value);
// 42 with Width 6 as "000042"; wider values in full.
void AppendZeroPadded(std::string& Text, std::uint64_t Value, std::size_t Width);
// 0x1B with Digits 2 as "1B": the low Digits hex digits, upper case.
void AppendHex(std::string& Text, std::uint64_t Value, std::size_t Digits);
// 0.0512 with Decimals 2 as "0.05", with a sign always when Signed ("+0.05").
void AppendFixed(std::string& Text, double Value, int Decimals, bool Signed);
// Word then spaces up to Width characters (bytes); nothing when it is as long.
void AppendLeftAligned(std::string& Text, std::string_view Word, std::size_t Width);
// The decimal digits of Value, then right-aligned in Width.
void AppendRightAligned(std::string& Text, std::int64_t Value, std::size_t Width);

}  // namespace text_format
