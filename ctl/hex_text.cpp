/*
 * Converts between bytes and hex digits, one digit for four bits. Reading checks the whole word
 * before it appends, so a refused word adds nothing to Bytes.
 */
#include "ctl/hex_text.h"

#include "ctl/word_text.h"

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";
constexpr int kNoDigit = -1;

int DigitValue(char Character) {
  if (Character >= '0' && Character <= '9') return Character - '0';
  if (Character >= 'A' && Character <= 'F') return Character - 'A' + 10;
  if (Character >= 'a' && Character <= 'f') return Character - 'a' + 10;
  return kNoDigit;
}

}  // namespace

std::string HexOfBytes(std::string_view Bytes) {
  std::string Text;
  Text.reserve(Bytes.size() * 3);
  // Taken as unsigned char, so that a byte from 0x80 up does not turn negative and index kDigits
  // out of bounds.
  for (unsigned char Byte : Bytes) {
    if (!Text.empty()) Text.push_back(' ');
    Text.push_back(kDigits[Byte >> 4]);
    Text.push_back(kDigits[Byte & 0x0F]);
  }
  return Text;
}

bool AppendBytesOfHex(std::string_view Word, std::string& Bytes, std::string& Error) {
  for (char Character : Word) {
    if (DigitValue(Character) == kNoDigit) {
      Error = QuotedWord(Word) + " holds " + QuotedWord(std::string_view(&Character, 1)) + ", which is not a hex digit";
      return false;
    }
  }
  if (Word.size() % 2 != 0) {
    Error = QuotedWord(Word) + " has an odd number of hex digits (two digits a byte)";
    return false;
  }
  // "F1" gives 15 * 16 + 1 = 241; an empty word appends nothing and succeeds.
  for (std::size_t At = 0; At < Word.size(); At += 2)
    Bytes.push_back(static_cast<char>(DigitValue(Word[At]) * 16 + DigitValue(Word[At + 1])));
  return true;
}
