// The board's command line: which mode it runs in (the live board on a
// pseudo-terminal, tapping a real board's line, or decoding a saved capture)
// and with which options. File and device names are kept as the bytes that
// were given, whatever the locale, so that any name the system can open is
// opened. Qt's own options (-platform, -style, ...) are passed over, left in
// the command line for the window. Prints the help and the version itself;
// everything else it finds wrong is a usage error, said on standard error,
// with nothing started.
// Plain C++.
#pragma once

#include <cstdio>
#include <string>

// Exit statuses of the board, in every mode.
constexpr int BoardExitClean = 0;           // ended normally; a decoded capture had no errors
constexpr int BoardExitHadErrors = 1;       // a decoded capture had errors; or no pseudo-terminal
constexpr int BoardExitUsage = 2;           // bad command line, a file that cannot be read or written
constexpr int BoardExitDeviceUnusable = 3;  // --tap: the device cannot be opened
constexpr int BoardExitDeviceRefused = 4;   // --tap: the device refused the line's settings
constexpr int BoardExitDeviceLost = 5;      // --tap: the device went away during the session
constexpr int BoardExitRecordFailed = 6;    // a recording could not be written to its end
// A live board or tap ended by SIGINT, SIGTERM or SIGHUP exits with 128 + the
// signal, unless one of the failures above happened during the session.

struct TBoardOptions {
  bool Trace = false;
  bool Pace = false;
  bool Json = false;
  bool Scene = false;         // --scene: the final state as a scene
  bool Force = false;          // recordings may overwrite existing files
  std::string DecodePath;      // --decode FILE; "-" is standard input
  std::string TapDevice;       // --tap DEVICE
  std::string RecordPath;      // --record FILE: the mixer's bytes
  std::string RecordReplyPath; // --record-reply FILE: the device's bytes
  std::string ViewPath;        // --view FILE: the window on a capture
  std::string VcdPath;         // --vcd OUT.vcd: with --decode, the waveforms
  bool Decoding() const { return !DecodePath.empty(); }
  bool Viewing() const { return !ViewPath.empty(); }
  bool Tapping() const { return !TapDevice.empty(); }
};

// Parses argv (program name first). True when the board should run with
// Options; false when the run ends here with Exit: after printing the help
// or the version on Out (Exit 0), or a usage error on Err (Exit 2).
bool ParseBoardOptions(int argc, const char* const* argv, TBoardOptions& Options, int& Exit, std::FILE* Out,
                       std::FILE* Err);

// The text of --help: the modes, the options and the exit statuses.
std::string BoardHelpText();
