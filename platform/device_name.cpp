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

// One character as a reader sees it: Length bytes of the path from At,
// shown as they are or, when Escaped, each as \xHH.
struct TShown {
  std::size_t At;
  std::size_t Length;
  bool Escaped;
};

std::vector<TShown> ShownCharacters(std::string_view Path) {
  std::vector<TShown> shown;
  for (std::size_t at = 0; at < Path.size();) {
    const auto byte = static_cast<unsigned char>(Path[at]);
    const std::size_t length = Utf8SequenceAt(Path.substr(at));
    if (length == 0 || byte < kFirstPrintable || byte == kDelete) {
      shown.push_back({at, 1, true});
      ++at;
    } else {
      shown.push_back({at, length, IsC1Control(Path.substr(at, length))});
      at += length;
    }
  }
  return shown;
}

void Append(std::string& Text, std::string_view Path, const TShown& Character) {
  if (!Character.Escaped) {
    Text += Path.substr(Character.At, Character.Length);
    return;
  }
  for (std::size_t i = 0; i < Character.Length; ++i)
    Text += Escaped(static_cast<unsigned char>(Path[Character.At + i]));
}

}  // namespace

std::string LegibleDevicePath(std::string_view Path) {
  const std::vector<TShown> shown = ShownCharacters(Path);
  std::string text;
  if (shown.size() <= kLegiblePathCharacters) {
    for (const TShown& c : shown) Append(text, Path, c);
    return text;
  }
  const std::size_t head = (kLegiblePathCharacters - 1) / 2;
  const std::size_t tail = kLegiblePathCharacters - 1 - head;
  for (std::size_t i = 0; i < head; ++i) Append(text, Path, shown[i]);
  text += kEllipsis;
  for (std::size_t i = shown.size() - tail; i < shown.size(); ++i) Append(text, Path, shown[i]);
  return text;
}

}  // namespace platform
