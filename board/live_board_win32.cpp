// The live board and the tap on Windows: both need POSIX terminals (a
// pseudo-terminal of the board's own, a terminal device to tap), which
// Windows does not have, so the program says so and tells the user what works
// there: decoding a saved capture.
#include "board/live_board.h"

#include <cstdio>

int RunLiveBoard(int, char**, const TBoardOptions&) {
  std::fprintf(stderr,
               "velquor_board: the live board and --tap need POSIX pseudo-terminals, which Windows does not have;\n"
               "on Windows use --decode FILE to decode a saved capture\n");
  return BoardExitHadErrors;
}
