#include "ctl/ctl_main.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <algorithm>
#include <fcntl.h>
#include <iomanip>
#include <memory>
#include <sstream>
#include <unistd.h>

#include "ctl/command_source.h"
#include "ctl/command_table.h"
#include "ctl/ctl_options.h"
#include "ctl/ctl_runner.h"
#include "ctl/exit_codes.h"
#include "ctl/port_choice.h"
#include "ctl/word_text.h"
#include "platform/read_open.h"
#include "platform/stop_signals.h"
#include "platform/unicode_names.h"
#include "velquor_version.h"

namespace {

constexpr const char* kProgramName = "velquor_ctl";
constexpr const char* kStandardInput = "-";
constexpr const char* kStandardInputName = "<stdin>";
// A script is a list of commands; anything larger is not one (a device or a
// wrong file), and is refused before it fills the memory.
constexpr std::size_t kScriptSizeMax = std::size_t{16} << 20;
// A script with many wrong lines is most likely no script: the first errors
// tell what is wrong, the rest are counted.
constexpr std::size_t kErrorsListed = 100;
constexpr std::size_t kHelpColumn = 38;
constexpr std::size_t kHelpWidth = 100;

// Text cut into lines of at most kHelpWidth columns at blanks, every line
// after the first indented to kHelpColumn.
std::string WrappedDescription(const std::string& Text) {
  std::istringstream Words(Text);
  std::string Wrapped;
  std::size_t Column = kHelpColumn;
  std::string Word;
  while (Words >> Word) {
    if (Column > kHelpColumn && Column + 1 + Word.size() > kHelpWidth) {
      Wrapped += "\n" + std::string(kHelpColumn, ' ');
      Column = kHelpColumn;
    } else if (Column > kHelpColumn) {
      Wrapped += ' ';
      ++Column;
    }
    Wrapped += Word;
    Column += Word.size();
  }
  return Wrapped;
}

std::string HelpText() {
  std::ostringstream Text;
  Text << "Usage: velquor_ctl [--port COMn|N|DEVICE] [--address 0xF1] COMMAND [ARGS] [, COMMAND [ARGS] ...]\n"
          "       velquor_ctl [--port ...] [--address ...] --script FILE|-\n"
          "       velquor_ctl --hex COMMAND ...    (or --hex --script FILE|-)\n"
          "\n"
          "Sends the Velquor audio processor's commands over the serial port, byte for byte as the mixer\n"
          "sends them. Every command is checked before the port is opened; nothing is sent if one is wrong.\n"
          "\n"
          "Options (before the first command; everything after it is commands and arguments):\n"
          "  --port COMn|N|DEVICE  the port: COMn or its number in the mixer's port table, or a device path\n"
          "                        (COM1 by default); opened exclusively at 115200 8N1, closed at the end\n"
          "  --address BYTE        the processor's device address (0xF1 by default)\n"
          "  --script FILE|-       the commands of FILE (- for standard input), one a line; '#' starts a comment\n"
          "  --hex                 print the bytes of each command as hex, one line a command; no port, no waits\n"
          "  -h, --help            show this help and exit\n"
          "  -v, --version         show the version and exit\n"
          "\n"
          "Commands (separate them with ',' on the command line):\n";
  for (const TCommandInfo& Command : CommandTable()) {
    std::string Form = std::string(Command.Word) + (*Command.Arguments ? " " : "") + Command.Arguments;
    Text << "  " << std::left << std::setw(static_cast<int>(kHelpColumn) - 3) << Form << ' '
         << WrappedDescription(Command.Sends) << '\n';
  }
  Text << "\n"
          "A scene (FILE.vq) is a script of gain, monitor and mute commands only, as the mixer saves it\n"
          "(Ctrl+S) and opens it (Ctrl+O); sent with --script it sets a board to that state.\n"
          "\n"
          "Exit status: 0 all sent; 2 a wrong command line or script (nothing sent); 3 the port could not be\n"
          "opened (nothing sent); 4 a write failed: to the port (the commands before it were sent) or to\n"
          "standard output; 128 + the signal when Ctrl+C, SIGTERM or SIGHUP stopped the run (after the command\n"
          "under way, the port closed and its settings put back).\n";
  return Text.str();
}

std::string ScriptTooLarge(const std::string& Shown) {
  return "the script " + Shown + " is larger than 16 MB: not a script";
}

// The script's text from In, at most kScriptSizeMax bytes. False, Error the
// reason, when a read fails or the input goes on beyond the limit.
bool ReadStandardInput(std::istream& In, std::string& Text, std::string& Error) {
  char Buffer[65536];
  errno = 0;
  while (In.read(Buffer, sizeof Buffer) || In.gcount() > 0) {
    Text.append(Buffer, static_cast<std::size_t>(In.gcount()));
    if (Text.size() > kScriptSizeMax) {
      Error = ScriptTooLarge("on standard input");
      return false;
    }
  }
  if (!In.bad()) return true;
  Error = std::string("cannot read the script from standard input: ") + std::strerror(errno != 0 ? errno : EIO);
  return false;
}

// The script's text from the file Name, at most kScriptSizeMax bytes. False,
// Error the reason (errno EINTR when a stop ended the wait for it).
bool ReadScriptFile(const std::string& Name, std::string& Text, std::string& Error) {
  // Opened without waiting for a writer (a FIFO); the waiting is done by
  // WaitReadableUnlessStopped, which a stop ends.
  const int Fd = platform::OpenFileDescriptor(Name, platform::kReadOpenFlags);
  if (Fd < 0) {
    Error = "cannot read the script " + QuotedWord(Name) + ": " + std::strerror(errno);
    return false;
  }
  // Room for a file's whole text at once, so that its growth never holds
  // two copies.
  struct stat Info {};
  if (fstat(Fd, &Info) == 0 && Info.st_size > 0)
    Text.reserve(std::min(static_cast<std::size_t>(Info.st_size), kScriptSizeMax) + 1);
  char Buffer[65536];
  for (;;) {
    if (!platform::WaitReadableUnlessStopped(Fd)) {
      close(Fd);
      errno = EINTR;
      Error = "stopped while reading the script " + QuotedWord(Name);
      return false;
    }
    const auto Count = read(Fd, Buffer, sizeof Buffer);
    if (Count == 0) break;
    if (Count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (Count < 0) {
      Error = "cannot read the script " + QuotedWord(Name) + ": " + std::strerror(errno);
      close(Fd);
      return false;
    }
    Text.append(Buffer, static_cast<std::size_t>(Count));
    if (Text.size() > kScriptSizeMax) {
      Error = ScriptTooLarge(QuotedWord(Name));
      close(Fd);
      return false;
    }
  }
  close(Fd);
  return true;
}

// The script's text, from a file or from In. False, Error the reason.
bool ReadScript(const std::string& Name, std::istream& In, std::string& Text, std::string& Error) {
  if (Name == kStandardInput) return ReadStandardInput(In, Text, Error);
  return ReadScriptFile(Name, Text, Error);
}

// Where the commands come from: the command line's words, or a script's
// text. The checked script is this and no more: the commands are read from
// it again, one at a time, when they are printed or sent, so that a long
// script costs its text and not a list of commands or steps beside it.
struct TCommandSource {
  std::vector<TCommandText> Arguments;  // the command line's commands, when there is no script
  bool Script = false;
  std::string Name;  // the script as messages call it
  std::string Text;
};

bool CommandSourceOfOptions(const TCtlOptions& Options, std::istream& In, TCommandSource& Source,
                            std::string& Error) {
  if (!Options.Script) return CommandsOfArguments(Options.CommandWords, Source.Arguments, Error);
  Source.Script = true;
  Source.Name = *Options.Script == kStandardInput ? kStandardInputName : *Options.Script;
  return ReadScript(*Options.Script, In, Source.Text, Error);
}

bool ForEachCommand(const TCommandSource& Source, const TTakeCommand& Take, std::string& Error) {
  if (Source.Script) return ForEachCommandOfScript(Source.Name, Source.Text, Take, Error);
  for (TCommandText Command : Source.Arguments)
    if (!Take(Command)) break;
  return true;
}

// Every command checked, the first kErrorsListed errors reported and the
// rest counted. True when all are right. A comma out of place is the one
// error told, as the script cannot be read into commands.
bool CheckAll(const TCommandSource& Source, std::ostream& Err) {
  std::size_t Errors = 0;
  std::vector<std::string> Listed;
  std::string Error;
  const bool Read = ForEachCommand(
      Source,
      [&](TCommandText& Command) {
        TCtlStep Step;
        std::string Why;
        if (!CheckCommand(Command, Step, Why) && ++Errors <= kErrorsListed) Listed.push_back(std::move(Why));
        return true;
      },
      Error);
  if (!Read) {
    Err << kProgramName << ": " << Error << '\n';
    return false;
  }
  for (const std::string& Each : Listed) Err << kProgramName << ": " << Each << '\n';
  if (Errors > kErrorsListed)
    Err << kProgramName << ": " << Errors - kErrorsListed << " more wrong "
        << (Errors - kErrorsListed == 1 ? "command" : "commands") << " not listed\n";
  return Errors == 0;
}

// The steps of a source whose every command is right.
TStepSource StepsOf(const TCommandSource& Source) {
  return [&Source](const TStepVisitor& Visit) {
    std::string Unused;
    ForEachCommand(
        Source,
        [&](TCommandText& Command) {
          TCtlStep Step;
          return CheckCommand(Command, Step, Unused) && Visit(Step);
        },
        Unused);
  };
}

}  // namespace

int RunVelquorCtl(const std::vector<std::string>& Arguments, std::istream& In, std::ostream& Out,
                  std::ostream& Err) {
  TCtlOptions Options;
  std::string Error;
  if (!ParseCtlOptions(Arguments, Options, Error)) {
    Err << kProgramName << ": " << Error << '\n';
    return kCtlExitBadCommand;
  }
  if (Options.Help) {
    Out << HelpText();
    return kCtlExitSent;
  }
  if (Options.Version) {
    Out << kProgramName << ' ' << VELQUOR_VERSION << '\n' << VELQUOR_BUILT_WITHOUT;
    return kCtlExitSent;
  }
  TCommandSource Source;
  const bool Read = CommandSourceOfOptions(Options, In, Source, Error);
  // A stop while the script was still coming ends the run with nothing sent.
  if (platform::StopSignal() != 0) {
    Err << kProgramName << ": stopped by signal " << platform::StopSignal() << " before anything was sent.\n";
    return platform::StoppedExitStatus();
  }
  if (!Read) {
    Err << kProgramName << ": " << Error << '\n';
    return kCtlExitBadCommand;
  }
  if (!CheckAll(Source, Err)) return kCtlExitBadCommand;
  const TStepSource Steps = StepsOf(Source);
  if (Options.Hex) {
    PrintStepsAsHex(Steps, Options.Address, Out);
    return kCtlExitSent;
  }
  TPortChoice Port;
  if (!ChoosePort(Options.Port, Port, Error)) {
    Err << kProgramName << ": " << Error << '\n';
    return kCtlExitBadCommand;
  }
  return RunStepsOnPort(Steps, Options.Address, Port, Err);
}
