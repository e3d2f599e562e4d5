#include "ctl/word_text.h"

#include <cstdio>

namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

bool ShownAsItIs(unsigned char Byte) { return Byte >= kFirstPrintable && Byte != kDelete && Byte != '\\'; }

}  // namespace

std::string QuotedWord(std::string_view Word) {
  std::string Text = "'";
  for (unsigned char Byte : Word) {
    if (ShownAsItIs(Byte)) {
      Text.push_back(static_cast<char>(Byte));
    } else {
      char Escape[5];
      std::snprintf(Escape, sizeof Escape, "\\x%02X", Byte);
      Text += Escape;
    }
  }
  return Text + "'";
}
