#include "platform/device_name.h"

#include <vector>

namespace platform {

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // U+2026
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;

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

// U+0080..U+009F, among them a line break (U+0085) that would split a message.
bool IsC1Control(std::string_view Sequence) {
  return Sequence.size() == 2 && static_cast<unsigned char>(Sequence[0]) == 0xC2 &&
         static_cast<unsigned char>(Sequence[1]) < 0xA0;
}

std::string Escaped(unsigned char Byte) {
  constexpr const char* kHex = "0123456789ABCDEF";
  return std::string("\\x") + kHex[Byte >> 4] + kHex[Byte & 0x0F];
}

// The path as the characters a reader sees, one string each.
std::vector<std::string> ShownCharacters(std::string_view Path) {
  std::vector<std::string> shown;
  for (std::size_t at = 0; at < Path.size();) {
    const auto byte = static_cast<unsigned char>(Path[at]);
    const std::size_t length = Utf8SequenceAt(Path.substr(at));
    if (length == 0 || byte < kFirstPrintable || byte == kDelete) {
      shown.push_back(Escaped(byte));
      ++at;
    } else if (IsC1Control(Path.substr(at, length))) {
      shown.push_back(Escaped(byte) + Escaped(static_cast<unsigned char>(Path[at + 1])));
      at += length;
    } else {
      shown.emplace_back(Path.substr(at, length));
      at += length;
    }
  }
  return shown;
}

}  // namespace

std::string LegibleDevicePath(std::string_view Path) {
  const std::vector<std::string> shown = ShownCharacters(Path);
  std::string text;
  if (shown.size() <= kLegiblePathCharacters) {
    for (const std::string& c : shown) text += c;
    return text;
  }
  const std::size_t head = (kLegiblePathCharacters - 1) / 2;
  const std::size_t tail = kLegiblePathCharacters - 1 - head;
  for (std::size_t i = 0; i < head; ++i) text += shown[i];
  text += kEllipsis;
  for (std::size_t i = shown.size() - tail; i < shown.size(); ++i) text += shown[i];
  return text;
}

}  // namespace platform
