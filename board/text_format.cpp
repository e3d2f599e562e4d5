#include "board/text_format.h"

#include <charconv>
#include <cmath>

namespace text_format {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr std::size_t NumberRoom = 32;  // any 64-bit integer, or a double with a few decimals

}  // namespace

void AppendDecimal(std::string& Text, std::uint64_t Value) {
  char Digits[NumberRoom];
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
  Text.append(Digits, Result.ptr);
}

void AppendSigned(std::string& Text, std::int64_t Value) {
  char Digits[NumberRoom];
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
  Text.append(Digits, Result.ptr);
}

void AppendZeroPadded(std::string& Text, std::uint64_t Value, std::size_t Width) {
  char Digits[NumberRoom];
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
  const auto Length = static_cast<std::size_t>(Result.ptr - Digits);
  if (Length < Width) Text.append(Width - Length, '0');
  Text.append(Digits, Length);
}

void AppendHex(std::string& Text, std::uint64_t Value, std::size_t Digits) {
  for (std::size_t Digit = Digits; Digit-- > 0;) Text.push_back(HexDigits[(Value >> (4 * Digit)) & 0x0F]);
}

void AppendFixed(std::string& Text, double Value, int Decimals, bool Signed) {
  char Digits[NumberRoom + 320];  // room for the largest double in fixed notation
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::fixed, Decimals);
  if (Signed && !std::signbit(Value)) Text.push_back('+');
  Text.append(Digits, Result.ptr);
}

void AppendLeftAligned(std::string& Text, std::string_view Word, std::size_t Width) {
  Text.append(Word);
  if (Word.size() < Width) Text.append(Width - Word.size(), ' ');
}

void AppendRightAligned(std::string& Text, std::int64_t Value, std::size_t Width) {
  char Digits[NumberRoom];
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
  const auto Length = static_cast<std::size_t>(Result.ptr - Digits);
  if (Length < Width) Text.append(Width - Length, ' ');
  Text.append(Digits, Length);
}

}  // namespace text_format
