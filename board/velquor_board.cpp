// velquor_board: the board's side of the serial link, for running and testing
// the mixer without hardware, and for watching the line of a real board. With
// no mode option it opens a pseudo-terminal, prints the device the mixer
// should open as its first line, and shows the board's state live in a
// window; --tap DEVICE does the same between the mixer and a real board;
// --decode FILE decodes a saved capture instead, without a window (and with
// --vcd writes its waveforms), and a stop (Ctrl+C, SIGTERM, SIGHUP) ends it
// with what was decoded written out; --view FILE opens the window on a capture.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board_options.h"
#include "board/capture_decode.h"
#include "board/capture_view.h"
#include "board/live_board.h"
#include "platform/running_mark.h"
#include "platform/stop_signals.h"
#include "platform/unicode_names.h"

namespace {

// The help or the version, once printed: a status that says whether it was written.
int PrintedStatus(int Exit) {
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return Exit;
  std::fprintf(stderr, "velquor_board: cannot write to standard output: %s\n", std::strerror(errno != 0 ? errno : EIO));
  return Exit == BoardExitClean ? BoardExitUsage : Exit;
}

}  // namespace

int main(int argc, char** argv) {
  platform::HoldRunningMark();
  // The options in any script (a capture named in Cyrillic on Windows too).
  const std::vector<std::string> Arguments = platform::ProgramArguments(argc, argv);
  std::vector<const char*> Words;
  for (const std::string& Argument : Arguments) Words.push_back(Argument.c_str());
  Words.push_back(nullptr);
  TBoardOptions Options;
  int Exit = BoardExitClean;
  if (!ParseBoardOptions(argc, Words.data(), Options, Exit, stdout, stderr)) return PrintedStatus(Exit);
  if (Options.Decoding()) {
    TDecodeOptions Decode;
    Decode.Json = Options.Json;
    Decode.Scene = Options.Scene;
    Decode.Pace = Options.Pace;
    Decode.VcdPath = Options.VcdPath;
    // A stop interrupts a read that waits, so that a decode of a terminal
    // or a pipe stops at once.
    platform::CatchStopSignals();
    Decode.StopSignal = [] { return platform::StopSignal(); };
    return DecodeCapture(Options.DecodePath, Decode, stdout, stderr);
  }
  if (Options.Viewing()) return RunCaptureView(argc, argv, Options);
  return RunLiveBoard(argc, argv, Options);
}
