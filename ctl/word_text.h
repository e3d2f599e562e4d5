// How velquor_ctl shows a word of the user's in a message: between single
// quotes, legible (platform/device_name.h): every byte that a terminal would
// act on written as \xNN, every character that would reorder the line as
// \uNNNN, and a word too long for a message shortened in the middle, so
// that a stray control character or escape sequence in a script is seen,
// never executed by the user's terminal. A backslash stays as written
// ('C:\scripts\bring-up.vq'). Pure function.
#pragma once

#include <string>
#include <string_view>

// 'gain', 'a\x1Bb'; '' for an empty word.
std::string QuotedWord(std::string_view Word);
