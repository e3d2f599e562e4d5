/*
 * Reads one word into a number with std::from_chars and adds the checks that it lacks: spellings
 * it takes but these numbers do not have, text left unread, and the range. Each parser converts
 * into a local and assigns Value last, so a refused word leaves the caller's number as it was.
 */
#include "ctl/ctl_values.h"

#include <charconv>
#include <system_error>

#include "ctl/word_text.h"

namespace {

constexpr std::string_view kHexPrefix = "0x";
constexpr std::string_view kHexPrefixUpper = "0X";
constexpr long kByteMax = 255;
// More digits than any value in range can have: longer words are refused
// before they are converted.
constexpr std::size_t kWholeNumberDigitsMax = 9;

bool IsDigit(char Character) { return Character >= '0' && Character <= '9'; }

bool AllDigits(std::string_view Text) {
  // An empty text would pass the loop below, so it is refused here.
  if (Text.empty()) return false;
  for (char Character : Text)
    if (!IsDigit(Character)) return false;
  return true;
}

// Optional sign, digits, optionally a point and more digits; at least one digit.
bool IsDecimalText(std::string_view Text) {
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) Text.remove_prefix(1);
  const std::size_t Point = Text.find('.');
  // "3.5" splits into "3" and "5"; in "1.2.3" the second point stays in Fraction, which then fails
  // AllDigits.
  const std::string_view Whole = Text.substr(0, Point);
  const std::string_view Fraction = Point == std::string_view::npos ? std::string_view() : Text.substr(Point + 1);
  if (Whole.empty() && Fraction.empty()) return false;
  return (Whole.empty() || AllDigits(Whole)) && (Fraction.empty() || AllDigits(Fraction));
}

}  // namespace

bool ParseDecimal(std::string_view Word, const char* What, double& Value, std::string& Error) {
  // Keeps out "inf", "nan" and "1e5", which from_chars would read, and the empty word, on which
  // front() below would be undefined.
  if (!IsDecimalText(Word)) {
    Error = QuotedWord(Word) + " is not a " + What + ": a number such as -6 or 3.5";
    return false;
  }
  // from_chars takes no leading '+' and ignores the locale.
  std::string_view Text = Word.front() == '+' ? Word.substr(1) : Word;
  double Result = 0.0;
  const auto [End, Failure] = std::from_chars(Text.data(), Text.data() + Text.size(), Result);
  if (Failure != std::errc() || End != Text.data() + Text.size()) {
    Error = QuotedWord(Word) + " is too large to be a " + What;
    return false;
  }
  Value = Result;
  return true;
}

bool ParseWholeNumber(std::string_view Word, long Min, long Max, const char* What, long& Value,
                      std::string& Error) {
  // Starts out of range, so a word that is not converted (empty, signed or over nine digits) fails
  // the same test as a number beyond Max.
  long Result = Max + 1;
  if (AllDigits(Word) && Word.size() <= kWholeNumberDigitsMax)
    std::from_chars(Word.data(), Word.data() + Word.size(), Result);
  if (Result < Min || Result > Max) {
    Error = QuotedWord(Word) + " is not a " + What + ": a whole number from " + std::to_string(Min) + " to " +
            std::to_string(Max);
    return false;
  }
  Value = Result;
  return true;
}

bool ParseByte(std::string_view Word, std::uint8_t& Value, std::string& Error) {
  const bool Hex = Word.starts_with(kHexPrefix) || Word.starts_with(kHexPrefixUpper);
  const std::string_view Digits = Hex ? Word.substr(kHexPrefix.size()) : Word;
  unsigned long Result = kByteMax + 1;
  // The prefix is cut off first because from_chars does not skip it in base 16: "0xF1" leaves
  // "F1", which gives 241. "0x" alone leaves no digits and is refused.
  const auto [End, Failure] = std::from_chars(Digits.data(), Digits.data() + Digits.size(), Result, Hex ? 16 : 10);
  const bool Whole = !Digits.empty() && End == Digits.data() + Digits.size() && Digits.front() != '-' &&
                     Digits.front() != '+';
  if (!Whole || Failure != std::errc() || Result > kByteMax) {
    Error = QuotedWord(Word) + " is not a byte (0 to 255, or 0x00 to 0xFF)";
    return false;
  }
  Value = static_cast<std::uint8_t>(Result);
  return true;
}
