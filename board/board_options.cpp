/*
 * Turns the command line into a TBoardOptions, or stops with the help text, the version or a
 * one-line usage message and an exit code for the caller. The arguments are walked once from left
 * to right: Qt's options are stepped over, and the program's own are looked up in a table whose
 * member pointers say which field to set. Options that are fine one by one but not together are
 * refused after the walk, so their order on the command line does not matter. The first problem
 * found ends the parse, and no state is kept between calls.
 */
#include "board/board_options.h"

#include <string_view>

#include "desktop/qt_options.h"
#include "platform/device_name.h"
#include "velquor_version.h"

namespace {

const char* const ProgramName = "velquor_board";

// One option of the command line; a valued one fills Value, a flag sets Flag.
struct TOptionSpec {
  std::string_view Name;
  const char* ValueName;  // nullptr for a flag
  // Null when the option takes a value, just as Value is null for a flag. The parser looks only at
  // ValueName to choose between the two and then uses the chosen pointer without a test, so
  // ValueName and the matching pointer have to agree in each row.
  bool TBoardOptions::*Flag;
  std::string TBoardOptions::*Value;
};

// A new option needs a row here and its text in BoardHelpText, which is written by hand; the parse
// loop needs no branch of its own for it. Rules about what it may be combined with belong in
// CombinationError.
constexpr TOptionSpec Specs[] = {
    {"--trace", nullptr, &TBoardOptions::Trace, nullptr},
    {"--pace", nullptr, &TBoardOptions::Pace, nullptr},
    {"--json", nullptr, &TBoardOptions::Json, nullptr},
    {"--scene", nullptr, &TBoardOptions::Scene, nullptr},
    {"--force", nullptr, &TBoardOptions::Force, nullptr},
    {"--decode", "FILE", nullptr, &TBoardOptions::DecodePath},
    {"--tap", "DEVICE", nullptr, &TBoardOptions::TapDevice},
    {"--record", "FILE", nullptr, &TBoardOptions::RecordPath},
    {"--record-reply", "FILE", nullptr, &TBoardOptions::RecordReplyPath},
    {"--view", "FILE", nullptr, &TBoardOptions::ViewPath},
    {"--vcd", "OUT.vcd", nullptr, &TBoardOptions::VcdPath},
};

// Matches the whole name, so an abbreviation such as --rec finds nothing. The pointer returned
// points into the static table and stays valid.
const TOptionSpec* FindSpec(std::string_view Name) {
  for (const TOptionSpec& Spec : Specs)
    if (Spec.Name == Name) return &Spec;
  return nullptr;
}

// What is wrong with a combination of options; empty when nothing is.
std::string CombinationError(const TBoardOptions& Options) {
  const bool Recording = !Options.RecordPath.empty() || !Options.RecordReplyPath.empty();
  // Tested before the other rules so that --view with, say, --json gets the message about --view
  // and not the one that asks for --decode.
  if (Options.Viewing() && (Options.Decoding() || Options.Tapping() || Recording || Options.Force || Options.Trace ||
                            Options.Pace || Options.Json || Options.Scene || !Options.VcdPath.empty()))
    return "--view FILE opens the window on a capture; it takes no other option (its window exports VCD)";
  if (!Options.VcdPath.empty() && !Options.Decoding()) return "--vcd needs --decode FILE";
  if (Options.Json && !Options.Decoding()) return "--json needs --decode FILE";
  if (Options.Scene && !Options.Decoding()) return "--scene needs --decode FILE (the window saves its state as a scene)";
  // Both options have passed the tests for --decode by now, so the only conflict left between them
  // is that each wants the output for itself.
  if (Options.Scene && Options.Json) return "--json and --scene each print the final state: choose one";
  // --trace and --pace are missing from this test on purpose of the rule: they are accepted
  // together with --decode.
  if (Options.Decoding() && (Options.Tapping() || Recording || Options.Force))
    return "--decode reads a saved capture; it takes no --tap, --record, --record-reply or --force";
  if (Options.Tapping() && Options.Pace) return "--pace makes no sense with --tap: the real line sets the pace";
  if (!Options.RecordReplyPath.empty() && !Options.Tapping())
    return "--record-reply needs --tap DEVICE (only a real board replies)";
  // A decode with --force has been refused above, so this concerns the live board and the tap,
  // where --force has a meaning only for a file being recorded.
  if (Options.Force && !Recording) return "--force needs --record FILE or --record-reply FILE";
  // The test for an empty path matters: without it, a run that records nothing would have two
  // equal empty paths and be refused.
  if (!Options.RecordPath.empty() && Options.RecordPath == Options.RecordReplyPath)
    return "--record and --record-reply need two different files";
  return {};
}

// How many arguments from argv[i] on are one of Qt's own options ("-style
// fusion", "-style=fusion", "-reverse"); 0 when argv[i] is none.
int QtOptionLength(int i, int argc, const char* const* argv) {
  const std::string_view Argument(argv[i]);
  // A lone "-" and names with two dashes are left to the program's own parsing; only the
  // single-dash spelling is taken as Qt's.
  if (Argument.size() < 2 || Argument[0] != '-' || Argument[1] == '-') return 0;
  const std::size_t Equals = Argument.find('=');
  // The name is taken without its dash: in "-style=fusion" the sign stands at 6, so 5 characters
  // from position 1 give "style".
  const std::string_view Name = Argument.substr(1, Equals == std::string_view::npos ? std::string_view::npos : Equals - 1);
  for (const char* Flag : desktop::QtFlagOptions)
    if (Equals == std::string_view::npos && Name == Flag) return 1;
  // With "=" the value is in the same argument, so the length is 1; otherwise the next argument is
  // counted too. When there is no next argument the result is 0, and the parser then reports the
  // name as an unknown option.
  for (const char* Valued : desktop::QtValueOptions)
    if (Name == Valued) return Equals != std::string_view::npos ? 1 : i + 1 < argc ? 2 : 0;
  return 0;
}

// Returns false in every case, so that the parser can print, set Exit and leave in one return
// statement.
bool Usage(std::FILE* Err, const std::string& Message, int& Exit) {
  std::fprintf(Err, "%s: %s (see --help)\n", ProgramName, Message.c_str());
  Exit = BoardExitUsage;
  return false;
}

}  // namespace

std::string BoardHelpText() {
  // The first piece has to be a std::string: ProgramName is a plain pointer, and two character
  // pointers cannot be added.
  return std::string("Usage: ") + ProgramName +
         " [--trace] [--pace] [--record FILE [--force]]\n"
         "       " + ProgramName + " --tap DEVICE [--trace] [--record FILE] [--record-reply FILE] [--force]\n"
         "       " + ProgramName + " --decode FILE [--json | --scene] [--pace] [--vcd OUT.vcd]\n"
         "       " + ProgramName + " --view FILE\n"
         "\n"
         "The Velquor board's side of the serial link.\n"
         "\n"
         "Modes:\n"
         "  (no mode option)     The virtual board: opens a pseudo-terminal, prints the device the mixer\n"
         "                       should open as its first line, and shows the board's state in a window.\n"
         "  --tap DEVICE         Tap a real board's line: opens DEVICE (115200 baud 8N1, for exclusive use)\n"
         "                       and a pseudo-terminal for the mixer, printed as the first line; forwards\n"
         "                       every byte both ways unchanged and decodes what the mixer sends.\n"
         "  --decode FILE        Decode a saved capture (- for standard input) without a window: one line\n"
         "                       per frame and error, then the final state.\n"
         "  --view FILE          Open the window on a saved capture, without a pseudo-terminal: the state,\n"
         "                       the frame log, the bytes around a frame or an error, the codec bits.\n"
         "\n"
         "Options:\n"
         "  --trace              Print one line per decoded frame on standard output; with --tap also one\n"
         "                       line per burst of bytes from the board, with its offset and hex. The board\n"
         "                       never waits for the reader: lines it cannot keep are dropped and counted.\n"
         "  --pace               Read no faster than 115200 baud 8N1 allows (11,520 bytes per second);\n"
         "                       not with --tap.\n"
         "  --json               With --decode: print only the final state, as one JSON object.\n"
         "  --scene              With --decode: print only the final state, as a scene: a velquor_ctl\n"
         "                       script of gain, monitor and mute commands that sets the same state\n"
         "                       (a comment line says what a scene cannot carry over).\n"
         "  --vcd OUT.vcd        With --decode: also write the stream as a Value Change Dump for GTKWave,\n"
         "                       PulseView or sigrok: the serial line TXD at 115200 baud, the codec lines\n"
         "                       SCLK, SDIN, CS0 and CS1 as the board drives them, and the decoded frames,\n"
         "                       coefficients and register writes as named signals (replaced whole).\n"
         "  --record FILE        Write every byte received from the mixer to FILE, as received.\n"
         "  --record-reply FILE  With --tap: write every byte received from DEVICE to FILE.\n"
         "  --force              Let --record and --record-reply overwrite an existing FILE (a regular file,\n"
         "                       never through a symbolic link).\n"
         "  -h, --help           Print this help and exit.\n"
         "  -v, --version        Print the version and exit.\n"
         "  Qt's standard options (-platform, -style, -display, ...) are accepted for the window.\n"
         "\n"
         "Exit status:\n"
         "  0  ended normally (window closed); a decoded capture had no errors\n"
         "  1  a decoded capture had errors (each reported with its offset); no pseudo-terminal to be had\n"
         "  2  a usage error, a capture that cannot be read, or a recording file that cannot be created\n"
         "     (an existing one without --force), or standard output that cannot be written\n"
         "  3  --tap: DEVICE cannot be opened (missing, busy, not a serial terminal, no permission)\n"
         "  4  --tap: DEVICE refused the line's settings (it was left as it was)\n"
         "  5  --tap: DEVICE went away during the session (the decoded state stayed on screen)\n"
         "  6  a recording could not be written to its end\n"
         "  128 + the signal: SIGINT, SIGTERM or SIGHUP stopped --decode (the lines decoded so far are\n"
         "     printed), or ended the live board or the tap without one of the failures above\n";
}

// Returns true when the program should go on, and then leaves Exit untouched. On false Exit is
// set, for help and version as well as for errors, and Options may be partly filled.
bool ParseBoardOptions(int argc, const char* const* argv, TBoardOptions& Options, int& Exit, std::FILE* Out,
                       std::FILE* Err) {
  Options = TBoardOptions{};
  for (int i = 1; i < argc; ++i) {
    const std::string_view Argument(argv[i]);
    if (Argument == "--help" || Argument == "-h") {
      std::fputs(BoardHelpText().c_str(), Out);
      Exit = BoardExitClean;
      return false;
    }
    if (Argument == "--version" || Argument == "-v") {
      std::fprintf(Out, "%s %s\n%s", ProgramName, VELQUOR_VERSION, VELQUOR_BUILT_WITHOUT);
      Exit = BoardExitClean;
      return false;
    }
    if (const int Qt = QtOptionLength(i, argc, argv); Qt > 0) {
      // The loop's own ++i accounts for one argument, so only the rest is added: 1 for "-style
      // fusion", 0 for "-reverse".
      i += Qt - 1;  // QApplication reads it
      continue;
    }
    // Only the first "=" splits the argument, so --record=a=b.bin names the file a=b.bin. Without
    // one, Name is the whole argument.
    const std::size_t Equals = Argument.find('=');
    const std::string_view Name = Argument.substr(0, Equals);
    const TOptionSpec* Spec = Argument.starts_with("-") ? FindSpec(Name) : nullptr;
    if (!Spec) {
      if (!Argument.starts_with("-") || Argument == "-") return Usage(Err, "unexpected argument " + platform::LegibleText(Argument), Exit);
      return Usage(Err, "unknown option " + platform::LegibleText(Name), Exit);
    }
    if (!Spec->ValueName) {
      if (Equals != std::string_view::npos) return Usage(Err, std::string(Name) + " takes no value", Exit);
      Options.*(Spec->Flag) = true;
      continue;
    }
    std::string& Value = Options.*(Spec->Value);
    // An empty value is refused below, so a field that is not empty here was filled by an earlier
    // use of the same option. Flags have no such test and may be repeated.
    if (!Value.empty()) return Usage(Err, std::string(Name) + " given twice", Exit);
    if (Equals != std::string_view::npos) {
      Value = Argument.substr(Equals + 1);
    } else if (i + 1 < argc) {
      // The next argument is taken whatever it looks like, which is how "--decode -" gets its "-"
      // through; the increment keeps the loop from reading it again as an option.
      Value = argv[++i];
    }
    // Catches both "--record=" and an option that stands last with nothing after it.
    if (Value.empty())
      return Usage(Err, std::string(Name) + " needs " + Spec->ValueName +
                            (Spec->Value == &TBoardOptions::DecodePath ? " (- for standard input)" : ""),
                   Exit);
  }
  const std::string Problem = CombinationError(Options);
  if (!Problem.empty()) return Usage(Err, Problem, Exit);
  return true;
}
