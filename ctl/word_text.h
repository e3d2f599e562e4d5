// How velquor_ctl shows a word of the user's in a message: between single
// quotes, with every byte that a terminal would act on written as \xNN, so
// that a stray control character or escape sequence in a script is seen,
// never executed by the user's terminal. Pure function.
#pragma once

#include <string>
#include <string_view>

// 'gain', 'a\x1Bb'; '' for an empty word.
std::string QuotedWord(std::string_view Word);
