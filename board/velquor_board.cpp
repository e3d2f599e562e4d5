// velquor_board: the board's side of the serial link, for running and testing
// the mixer without hardware, and for watching the line of a real board. With
// no mode option it opens a pseudo-terminal, prints the device the mixer
// should open as its first line, and shows the board's state live in a
// window; --tap DEVICE does the same between the mixer and a real board;
// --decode FILE decodes a saved capture instead, without a window.
#include <cstdio>

#include "board/board_options.h"
#include "board/capture_decode.h"
#include "board/live_board.h"

int main(int argc, char** argv) {
  TBoardOptions Options;
  int Exit = BoardExitClean;
  if (!ParseBoardOptions(argc, argv, Options, Exit, stdout, stderr)) return Exit;
  if (Options.Decoding()) {
    TDecodeOptions Decode;
    Decode.Json = Options.Json;
    Decode.Scene = Options.Scene;
    Decode.Pace = Options.Pace;
    return DecodeCapture(Options.DecodePath, Decode, stdout, stderr);
  }
  return RunLiveBoard(argc, argv, Options);
}
