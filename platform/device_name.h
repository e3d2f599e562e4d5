// A text of the user's or of the system's (a device path, a word of a
// script, a file name) as a person can read it in a message: the bytes may be
// anything, a message is UTF-8 text of a sensible width that shows every
// character it holds in its place. Valid UTF-8 stays as it is; each byte that
// is not valid UTF-8 and each control character (C0, DEL, C1) shows as \xHH;
// each character that would reorder or break the rest of the line (the
// bidirectional marks, embeddings, overrides and isolates, the line and
// paragraph separators) shows as \uHHHH; a backslash shows as \x5C only where
// it would otherwise read as such an escape (before 'x' and two hexadecimal
// digits, or 'u' and four), so that Windows paths ("C:\scripts\bring-up.vq",
// "C:\users\me", "C:\xilinx") read as written. A text longer than its limit
// keeps its beginning and its end with "…" between them. Only for showing:
// the device or file is always opened by the bytes as given. Pure functions,
// time in proportion to the text and no copy of it beyond the result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr std::size_t kLegiblePathCharacters = 96;

// Text legible and shortened to at most MaxCharacters characters (an escape
// counts as the one character it stands for, and is never cut); 0 shows the
// whole text.
std::string LegibleText(std::string_view Text, std::size_t MaxCharacters = kLegiblePathCharacters);

// A device path in a message: LegibleText with the path's limit.
inline std::string LegibleDevicePath(std::string_view Path) { return LegibleText(Path, kLegiblePathCharacters); }

}  // namespace platform
