#include "platform/device_name.h"

#include <cctype>

namespace platform {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr const char* kHex = "0123456789ABCDEF";

// The length of the valid UTF-8 sequence at the start of Text (shortest form,
// no surrogates, at most U+10FFFF), or 0 when it does not start with one.
std::size_t Utf8SequenceAt(std::string_view Text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(Text[i]); };
  const auto continuation = [&](std::size_t i) { return i < Text.size() && (byte(i) & 0xC0) == 0x80; };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

// The code point of a valid sequence.
char32_t CodePoint(std::string_view Sequence) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(Sequence[i])); };
  switch (Sequence.size()) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3: return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default: return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

// Characters that change how the rest of a line is laid out: the Arabic
// letter mark, the left-to-right and right-to-left marks, the line and
// paragraph separators, the embeddings and overrides, and the isolates.
bool ReordersTheLine(char32_t Character) {
  return Character == 0x061C || Character == 0x200E || Character == 0x200F ||
         (Character >= 0x2028 && Character <= 0x202E) || (Character >= 0x2066 && Character <= 0x2069);
}

bool IsC1Control(char32_t Character) { return Character >= 0x80 && Character < 0xA0; }

void AppendByteEscape(std::string& Text, unsigned char Byte) {
  Text += "\\x";
  Text += kHex[Byte >> 4];
  Text += kHex[Byte & 0x0F];
}

// One character as a reader sees it: its Length bytes at the start of a text.
struct TCharacter {
  std::size_t Length;
  enum class TShown { AsItIs, Bytes, CodePoint } Shown;
};

// Whether Text starts with Count hexadecimal digits.
bool StartsWithHexDigits(std::string_view Text, std::size_t Count) {
  if (Text.size() < Count) return false;
  for (std::size_t i = 0; i < Count; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(Text[i]))) return false;
  return true;
}

// Whether a backslash at the start of Text reads as one of our escapes:
// \xHH or \uHHHH. "C:\users" and "C:\xilinx" do not.
bool ReadsAsAnEscape(std::string_view Text) {
  if (Text.size() < 2) return false;
  if (Text[1] == 'x') return StartsWithHexDigits(Text.substr(2), 2);
  if (Text[1] == 'u') return StartsWithHexDigits(Text.substr(2), 4);
  return false;
}

TCharacter CharacterAt(std::string_view Text) {
  const auto byte = static_cast<unsigned char>(Text[0]);
  const std::size_t length = Utf8SequenceAt(Text);
  if (length == 0 || byte < kFirstPrintable || byte == kDelete) return {1, TCharacter::TShown::Bytes};
  if (byte == '\\') {
    // Shown as it is unless it would read as the start of an escape.
    return {1, ReadsAsAnEscape(Text) ? TCharacter::TShown::Bytes : TCharacter::TShown::AsItIs};
  }
  const char32_t code = CodePoint(Text.substr(0, length));
  if (IsC1Control(code)) return {length, TCharacter::TShown::Bytes};
  if (ReordersTheLine(code)) return {length, TCharacter::TShown::CodePoint};
  return {length, TCharacter::TShown::AsItIs};
}

void Append(std::string& Text, std::string_view Character, TCharacter::TShown Shown) {
  switch (Shown) {
    case TCharacter::TShown::AsItIs: Text += Character; return;
    case TCharacter::TShown::Bytes:
      for (char byte : Character) AppendByteEscape(Text, static_cast<unsigned char>(byte));
      return;
    case TCharacter::TShown::CodePoint: {
      const char32_t code = CodePoint(Character);
      Text += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) Text += kHex[(code >> shift) & 0x0F];
      return;
    }
  }
}

// Appends the characters of Text from the First-th on, at most Count of them
// (0-based; every character counted as CharacterAt splits them).
void AppendCharacters(std::string& Shown, std::string_view Text, std::size_t First, std::size_t Count) {
  std::size_t index = 0;
  for (std::size_t at = 0; at < Text.size() && index < First + Count; ++index) {
    const TCharacter c = CharacterAt(Text.substr(at));
    if (index >= First) Append(Shown, Text.substr(at, c.Length), c.Shown);
    at += c.Length;
  }
}

std::size_t CharacterCount(std::string_view Text) {
  std::size_t count = 0;
  for (std::size_t at = 0; at < Text.size(); ++count) at += CharacterAt(Text.substr(at)).Length;
  return count;
}

}  // namespace

std::string LegibleText(std::string_view Text, std::size_t MaxCharacters) {
  const std::size_t count = CharacterCount(Text);
  std::string shown;
  if (count <= MaxCharacters || MaxCharacters == 0) {
    AppendCharacters(shown, Text, 0, count);
    return shown;
  }
  const std::size_t head = (MaxCharacters - 1) / 2;
  const std::size_t tail = MaxCharacters - 1 - head;
  AppendCharacters(shown, Text, 0, head);
  shown += kEllipsis;
  AppendCharacters(shown, Text, count - tail, tail);
  return shown;
}

}  // namespace platform
