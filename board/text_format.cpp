#include "board/text_format.h"

#include <charconv>
#include <cmath>

namespace text_format {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr std::size_t NumberRoom = 32;  // any 64-bit integer, or a double with a few decimals

// Appends Value's digits after enough Fill to make Width characters.
template <typename TValue>
void AppendPadded(std::string& Text, TValue Value, std::size_t Width, char Fill) {
  char Digits[NumberRoom];
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value);
  const auto Length = static_cast<std::size_t>(Result.ptr - Digits);
  if (Length < Width) Text.append(Width - Length, Fill);
  Text.append(Digits, Length);
}

}  // namespace

void AppendDecimal(std::string& Text, std::uint64_t Value) { AppendPadded(Text, Value, 0, ' '); }

void AppendSigned(std::string& Text, std::int64_t Value) { AppendPadded(Text, Value, 0, ' '); }

void AppendZeroPadded(std::string& Text, std::uint64_t Value, std::size_t Width) { AppendPadded(Text, Value, Width, '0'); }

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

void AppendRightAligned(std::string& Text, std::int64_t Value, std::size_t Width) { AppendPadded(Text, Value, Width, ' '); }

}  // namespace text_format
