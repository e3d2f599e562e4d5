/*
 * Converts fixed-point numbers in a stack buffer and pads words with spaces, appending to the
 * caller's string.
 */
#include "board/text_format.h"

#include <cmath>

namespace text_format {

void AppendFixed(std::string& Text, double Value, int Decimals, bool Signed) {
  char Digits[detail::NumberRoom + 320];  // room for the largest double in fixed notation
  const auto Result = std::to_chars(Digits, Digits + sizeof Digits, Value, std::chars_format::fixed, Decimals);
  // Testing the sign bit, not Value >= 0, keeps -0.0 from becoming "+-0.00".
  if (Signed && !std::signbit(Value)) Text.push_back('+');
  Text.append(Digits, Result.ptr);
}

void AppendLeftAligned(std::string& Text, std::string_view Word, std::size_t Width) {
  Text.append(Word);
  if (Word.size() < Width) Text.append(Width - Word.size(), ' ');
}

}  // namespace text_format
