// velquor_board: the board's side of the serial link, for running and testing
// the mixer without hardware, and for watching the line of a real board. With
// no mode option it opens a pseudo-terminal, prints the device the mixer
// should open as its first line, and shows the board's state live in a
// window; --tap DEVICE does the same between the mixer and a real board;
// --decode FILE decodes a saved capture instead, without a window, and a
// stop (Ctrl+C, SIGTERM) ends it with what was decoded written out.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "board/board_options.h"
#include "board/capture_decode.h"
#include "board/live_board.h"

namespace {

volatile std::sig_atomic_t StopRequested = 0;

extern "C" void RecordStop(int Signal) { StopRequested = Signal; }

// SIGINT and SIGTERM record a stop and interrupt a read that waits (no
// SA_RESTART), so that a decode of a terminal or a pipe stops at once.
void CatchDecodeStops() {
#ifdef SA_RESTART
  struct sigaction Action {};
  Action.sa_handler = RecordStop;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = 0;
  sigaction(SIGINT, &Action, nullptr);
  sigaction(SIGTERM, &Action, nullptr);
#else
  std::signal(SIGINT, RecordStop);
  std::signal(SIGTERM, RecordStop);
#endif
}

// The help or the version, once printed: a status that says whether it was written.
int PrintedStatus(int Exit) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return Exit;
  std::fprintf(stderr, "velquor_board: cannot write to standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return Exit == BoardExitClean ? BoardExitUsage : Exit;
}

}  // namespace

int main(int argc, char** argv) {
  TBoardOptions Options;
  int Exit = BoardExitClean;
  if (!ParseBoardOptions(argc, argv, Options, Exit, stdout, stderr)) return PrintedStatus(Exit);
  if (Options.Decoding()) {
    TDecodeOptions Decode;
    Decode.Json = Options.Json;
    Decode.Scene = Options.Scene;
    Decode.Pace = Options.Pace;
    CatchDecodeStops();
    Decode.StopSignal = [] { return static_cast<int>(StopRequested); };
    return DecodeCapture(Options.DecodePath, Decode, stdout, stderr);
  }
  return RunLiveBoard(argc, argv, Options);
}
