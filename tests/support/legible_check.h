// What a message line shown to a person must be, for the tests and fuzz
// targets that feed programs hostile text: valid UTF-8 without a control
// character (C0, DEL, C1) and without a character that reorders the rest of
// the line (bidirectional marks, embeddings, overrides, isolates, line and
// paragraph separators). Header-only, plain C++.
#pragma once

#include <cstddef>
#include <string_view>

namespace velquor::test {

inline bool IsLegibleLine(std::string_view Text) {
  for (std::size_t At = 0; At < Text.size();) {
    const auto Lead = static_cast<unsigned char>(Text[At]);
    std::size_t Length = Lead < 0x80 ? 1 : Lead >= 0xC2 && Lead <= 0xDF ? 2 : Lead >= 0xE0 && Lead <= 0xEF ? 3
                                        : Lead >= 0xF0 && Lead <= 0xF4 ? 4 : 0;
    if (Length == 0 || At + Length > Text.size()) return false;
    char32_t Code = Length == 1 ? Lead : Lead & (0x7F >> Length);
    for (std::size_t I = 1; I < Length; ++I) {
      const auto Next = static_cast<unsigned char>(Text[At + I]);
      if ((Next & 0xC0) != 0x80) return false;
      Code = Code << 6 | (Next & 0x3F);
    }
    const char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < Smallest[Length] || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return false;
    if (Code < 0x20 || (Code >= 0x7F && Code < 0xA0)) return false;
    if (Code == 0x061C || Code == 0x200E || Code == 0x200F || (Code >= 0x2028 && Code <= 0x202E) ||
        (Code >= 0x2066 && Code <= 0x2069))
      return false;
    At += Length;
  }
  return true;
}

}  // namespace velquor::test
