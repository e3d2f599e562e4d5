// Numbers as text for everything the board prints for programs and scripts
// (traces, reports, JSON messages): the same bytes in every locale, a point
// before the decimals, and no printf, so that a trace of millions of frames
// costs little. Each call appends to Text. The calls of every trace line are
// defined here, inline, so that they cost no call; the rest are in the .cpp.
// Plain C++.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace text_format {

namespace detail {

inline constexpr char HexDigits[] = "0123456789ABCDEF";
inline constexpr std::size_t NumberRoom = 32;  // any 64-bit integer

// Appends Value's digits after enough Fill to make Width characters.
template <typename TValue>
inline void AppendPadded(std::string& Text, TValue Value, std::size_t Width, char Fill) {
  char Digits[NumberRoom];
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
  const auto Length = static_cast<std::size_t>(Result.ptr - Digits);
  if (Length < Width) Text.append(Width - Length, Fill);
  Text.append(Digits, Length);
}

}  // namespace detail

// 1234 as "1234".
inline void AppendDecimal(std::string& Text, std::uint64_t Value) { detail::AppendPadded(Text, Value, 0, ' '); }
// -5 as "-5".
inline void AppendSigned(std::string& Text, std::int64_t Value) { detail::AppendPadded(Text, Value, 0, ' '); }
// 42 with Width 6 as "000042"; wider values in full.
inline void AppendZeroPadded(std::string& Text, std::uint64_t Value, std::size_t Width) {
  detail::AppendPadded(Text, Value, Width, '0');
}
// The digits of Value, then right-aligned in Width.
inline void AppendRightAligned(std::string& Text, std::int64_t Value, std::size_t Width) {
  detail::AppendPadded(Text, Value, Width, ' ');
}
// 0x1B with Digits 2 as "1B": the low Digits hex digits (16 at most), upper case.
inline void AppendHex(std::string& Text, std::uint64_t Value, std::size_t Digits) {
  char Hex[detail::NumberRoom];
  Digits = Digits < 16 ? Digits : 16;
  for (std::size_t Digit = 0; Digit < Digits; ++Digit) Hex[Digits - 1 - Digit] = detail::HexDigits[(Value >> (4 * Digit)) & 0x0F];
  Text.append(Hex, Digits);
}

// 0.0512 with Decimals 2 as "0.05", with a sign always when Signed ("+0.05").
void AppendFixed(std::string& Text, double Value, int Decimals, bool Signed);
// Word then spaces up to Width characters (bytes); nothing when it is as long.
void AppendLeftAligned(std::string& Text, std::string_view Word, std::size_t Width);

}  // namespace text_format
