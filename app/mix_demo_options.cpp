// The mixer's --help and --version. QCommandLineParser reads the words; Qt's
// own options are declared here, hidden, only so that they pass: QApplication
// takes them out of argv itself afterwards.
#include "app/mix_demo_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

#include "app/parent_console.h"
#include "desktop/qt_options.h"
#include "platform/device_name.h"
#include "velquor_version.h"

namespace {

// Exit status of the refusals below. The answers to --help, --version and --midi-list end with 0
// instead, so a script can tell the two apart.
constexpr int UsageError = 2;
constexpr const char* ProgramName = "velquor_mix_demo";

const char* const Description =
    "Velquor Mixer Demo remote-controls the Velquor audio processor on an FPGA board over one serial\n"
    "port (115200 baud, 8N1). At start it asks for the port (COM1, COM2, ...), sets up the board's codecs,\n"
    "loads the mixing program and sends the gains; then each slider, monitor choice and button becomes\n"
    "commands to the board.";

// What the ports are: on Windows the system's own COM ports, elsewhere the
// port table's devices.
#ifdef _WIN32
const char* const PortsHelp =
    "\n"
    "Ports:\n"
    "  COMk is the Windows port COMk, as Device Manager shows it under \"Ports (COM & LPT)\", for\n"
    "  example \"USB Serial Port (COM3)\"; the dialog lists the ports that can be opened, up to COM255,\n"
    "  and its tool tip shows that name. A USB serial adapter needs its driver, which Windows\n"
    "  installs by itself for most adapters when they are plugged in.\n"
    "  A port is opened for exclusive use: a terminal program or another mixer that holds it must\n"
    "  let go of it first. Opening a port needs no administrator rights.\n";
const char* const QtOptionsHelp = "Qt's standard options (-platform, -style, ...) are accepted as well.\n";
#else
const char* const PortsHelp =
    "\n"
    "Ports:\n"
    "  COMk is the k-th device of the port table. The variable VELQUOR_SERIAL_PORTS, when set, is the\n"
    "  whole table: device paths separated by ':', the k-th path standing for COMk, an empty entry\n"
    "  leaving that number without a device:\n"
    "    VELQUOR_SERIAL_PORTS=/dev/ttyUSB0::/dev/ttyACM0 velquor_mix_demo    (COM1 and COM3)\n"
    "  When it is not set, the table is the serial devices that the kernel lists in /sys/class/tty\n"
    "  with hardware behind them (USB adapters of any driver, ACM, Bluetooth rfcomm, built-in UARTs\n"
    "  that exist): the USB-attached devices first, then the rest, each in name order (ttyUSB2 before\n"
    "  ttyUSB10). So a board on a USB adapter is COM1, the dialog's preset. The table is taken when\n"
    "  the dialog lists the ports: OK opens the device listed, whatever was plugged in since.\n"
    "  A port is opened for exclusive use. To open it, your user must be a member of the group that\n"
    "  owns the device, usually 'dialout' (ls -l /dev/ttyUSB0 shows it). Join it with\n"
    "    sudo usermod -aG dialout $USER\n"
    "  and log in again.\n";
const char* const QtOptionsHelp = "Qt's standard options (-platform, -style, -display, ...) are accepted as well.\n";
#endif

// Starts with a newline to stand apart from the text before it, and ends with a blank line because
// QtOptionsHelp follows directly.
const char* const ScenesHelp =
    "\n"
    "MIDI:\n"
    "  A MIDI control surface moves the faders: a Mackie Control surface (motor faders follow the\n"
    "  mixer) or controls taught with the window menu's \"Learn MIDI control\". The window menu's\n"
    "  \"MIDI...\" (Ctrl+M) chooses the ports and keeps the choice; the options choose them for\n"
    "  one run. A port is the first whose name contains NAME.\n"
    "\n"
    "Scenes:\n"
    "  velquor_mix_demo FILE.vq opens the scene FILE.vq once the start-up has been sent: a velquor_ctl\n"
    "  script of gain, monitor and mute commands (see velquor_ctl --help). Ctrl+S saves the mixer's\n"
    "  state as a scene, Ctrl+O opens one; so does dropping a .vq file on the window.\n"
    "\n";

// Everything the help says after Qt's list of the options.
std::string MoreHelp() {
#ifdef VELQUOR_HAVE_OSC
  // The first piece is made a std::string because two plain C strings cannot be joined with +.
  return std::string(PortsHelp) + kOscHelp + ScenesHelp + QtOptionsHelp;
#else
  return std::string(PortsHelp) + ScenesHelp + QtOptionsHelp;
#endif
}

// Qt's own options, which QApplication reads.
void AddQtOptions(QCommandLineParser& Parser) {
  // The value name tells the parser that the option takes the next word. Without it, "-platform
  // offscreen" would leave "offscreen" as a positional argument, which is then refused for not
  // ending in ".vq".
  for (const char* Name : desktop::QtValueOptions) {
    QCommandLineOption Option(QString::fromLatin1(Name), QString(), QStringLiteral("value"));
    Option.setFlags(QCommandLineOption::HiddenFromHelp);
    Parser.addOption(Option);
  }
  // No value name here: with one, a flag placed before the scene would swallow FILE.vq as its
  // value.
  for (const char* Name : desktop::QtFlagOptions) {
    QCommandLineOption Option(QString::fromLatin1(Name));
    Option.setFlags(QCommandLineOption::HiddenFromHelp);
    Parser.addOption(Option);
  }
}

// A run that ends here, with Exit and what to print.
TMixDemoCommandLine Ended(int Exit, std::string Out, std::string Err) {
  // Starts from a fresh result, so assigning it over an earlier one also drops a scene, MIDI or
  // OSC set-up already stored there.
  TMixDemoCommandLine Result;
  Result.Run = false;
  Result.Exit = Exit;
  Result.Out = std::move(Out);
  Result.Err = std::move(Err);
  return Result;
}

// A scene file's name ends in ".vq", in any case.
bool IsSceneName(const QString& Argument) { return Argument.endsWith(QStringLiteral(".vq"), Qt::CaseInsensitive); }

// A word of the user's in a refusal: control characters and characters that
// would reorder the line escaped, a long word shortened in the middle.
QString Shown(const QString& Word) { return QString::fromStdString(platform::LegibleText(Word.toStdString())); }

// Qt's own reason, which quotes the option as given.
QString ShownParserError(const QString& Text) {
  // Takes a limit of its own, twice kLegiblePathCharacters, because the reason's own words
  // surround the quoted option.
  return QString::fromStdString(platform::LegibleText(Text.toStdString(), 2 * platform::kLegiblePathCharacters));
}

// Two lines for standard error, the reason and then the pointer to the help, as in
// "velquor_mix_demo: Unexpected argument 'b.vq': the mixer opens one scene." followed by "Try
// 'velquor_mix_demo --help' for more information."
std::string Refusal(const QString& What) {
  return std::string(ProgramName) + ": " + What.toStdString() + "\nTry '" + ProgramName +
         " --help' for more information.\n";
}

// QCommandLineParser names the program in its usage line from the
// application object, so there must be one; a QCoreApplication needs no
// display.
std::string HelpText(const QCommandLineParser& Parser) {
  // Qt allows one application object at a time, so an existing one is used and the temporary one
  // below is made only when there is none.
  if (QCoreApplication::instance()) return Parser.helpText().toStdString() + MoreHelp();
  // QCoreApplication keeps references to Argc and Argv. Declared before App, they are destroyed
  // after it. App itself is gone on return, which leaves room for a later application object.
  int Argc = 1;
  char Name[] = "velquor_mix_demo";
  char* Argv[] = {Name, nullptr};
  QCoreApplication App(Argc, Argv);
  return Parser.helpText().toStdString() + MoreHelp();
}

}  // namespace

// Declares the options, then goes down one chain of checks in which the first match decides.
// Unreadable options and bad positional arguments come before --help, so "--help a.txt" is refused
// with 2 while "--help a.vq" prints the help. --help wins over --version, and that over
// --midi-list. Only the last branch leaves Run true, unless a MIDI choice is refused there.
TMixDemoCommandLine ReadMixDemoCommandLine(const QStringList& Arguments) {
  QCommandLineParser Parser;
  // "-platform offscreen" is one option, as Qt reads it, not -p -l -a ...
  Parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  Parser.setApplicationDescription(QString::fromLatin1(Description));
  const QCommandLineOption Help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption Version({"v", "version"}, "Show the version and exit.");
  Parser.addOptions({Help, Version});
  const QCommandLineOption MidiIn("midi-in", "Take MIDI input from the first port whose name contains NAME.", "NAME");
  const QCommandLineOption MidiOut("midi-out", "Send MIDI feedback to the first port whose name contains NAME.",
                                   "NAME");
  const QCommandLineOption MidiApi("midi-api", "The MIDI system: alsa or jack (Linux), windows.", "API");
  const QCommandLineOption MidiMap("midi-map", "How MIDI input is read: mackie (Mackie Control) or learned.", "MAP");
  const QCommandLineOption MidiList("midi-list", "List the MIDI ports of each MIDI system and exit.");
  Parser.addOptions({MidiIn, MidiOut, MidiApi, MidiMap, MidiList});
#ifdef VELQUOR_HAVE_OSC
  const QCommandLineOption Osc("osc", "Receive OSC on UDP port PORT (from this machine only, unless --osc-allow).",
                               "PORT");
  const QCommandLineOption OscAllow("osc-allow", "Take OSC from the host at ADDRESS too (repeatable).", "ADDRESS");
  const QCommandLineOption OscReload("osc-reload", "Let OSC's /reload reload the processor's program.");
  Parser.addOptions({Osc, OscAllow, OscReload});
#endif
  // This only feeds the help text. The parser enforces neither the ending nor the number of files,
  // so the chain below checks both.
  Parser.addPositionalArgument("FILE.vq", "A scene to open once the start-up has been sent.", "[FILE.vq]");
  AddQtOptions(Parser);

  TMixDemoCommandLine Result;
  // parse only reports failure, whereas process would print and exit by itself. Here the answer
  // goes back to the caller in Result.
  if (!Parser.parse(Arguments)) {
    Result = Ended(UsageError, {}, Refusal(ShownParserError(Parser.errorText())));
  } else if (const QStringList Files = Parser.positionalArguments(); !Files.isEmpty() && !IsSceneName(Files.first())) {
    Result = Ended(UsageError, {},
                   Refusal(QString("Unexpected argument '%1': the mixer's only argument is a scene file (FILE.vq).")
                               .arg(Shown(Files.first()))));
  } else if (Files.size() > 1) {
    // The first file passed the name test above, so the second is the surplus one, whatever its
    // ending: "a.vq b.vq" names b.vq.
    Result = Ended(UsageError, {}, Refusal(QString("Unexpected argument '%1': the mixer opens one scene.").arg(Shown(Files[1]))));
  } else if (Parser.isSet(Help)) {
    Result = Ended(0, HelpText(Parser), {});
  } else if (Parser.isSet(Version)) {
    Result = Ended(0, std::string(ProgramName) + " " + VELQUOR_VERSION + "\n" + VELQUOR_BUILT_WITHOUT, {});
  } else if (Parser.isSet(MidiList)) {
    Result = Ended(0, MidiPortListing(), {});
#ifdef VELQUOR_HAVE_OSC
  } else if (!Parser.isSet(Osc) && (Parser.isSet(OscAllow) || Parser.isSet(OscReload))) {
    // Without --osc there is no port for these two to apply to, so they are refused rather than
    // silently ignored.
    Result = Ended(UsageError, {}, Refusal("--osc-allow and --osc-reload need --osc PORT."));
  } else if (QString Error; Parser.isSet(Osc) &&
                            !(Result.Osc = OscSetupOfOptions(Parser.value(Osc), Parser.values(OscAllow),
                                                             Parser.isSet(OscReload), Error))) {
    // The condition above also stores the set-up: Result.Osc is assigned while it is tested. Empty
    // means refused, with the reason in Error; otherwise the chain goes on to the last branch with
    // Result.Osc filled.
    Result = Ended(UsageError, {}, Refusal(ShownParserError(Error)));
#endif
  } else {
    if (!Files.isEmpty()) Result.ScenePath = Files.first();
    // One of these options is enough to make a complete set-up, which MixDemoMain uses in place of
    // the kept one. With "--midi-map learned" alone, Input and Output are therefore empty for this
    // run, not taken from the settings. Learned is left for MixDemoMain to fill in.
    if (Parser.isSet(MidiIn) || Parser.isSet(MidiOut) || Parser.isSet(MidiApi) || Parser.isSet(MidiMap)) {
      TMidiSetup Setup;
      const std::vector<TMidiApi> Apis = MidiApis();
      // The first listed system is the default. The list can be empty, and then Api keeps the
      // value TMidiSetup gives it.
      if (!Apis.empty()) Setup.Api = Apis.front();
      Setup.Input = Parser.value(MidiIn).toStdString();
      Setup.Output = Parser.value(MidiOut).toStdString();
      const std::optional<TMidiApi> Api = MidiApiOfName(Parser.value(MidiApi).toStdString());
      const std::optional<TMidiMode> Mode = MidiModeOfName(Parser.value(MidiMap).toStdString());
      // Refused in two cases: the name is unknown, or it is known but not among the systems
      // MidiApis lists. The isSet test keeps an option that was not given, whose value is empty,
      // from being refused.
      if (Parser.isSet(MidiApi) && (!Api || std::find(Apis.begin(), Apis.end(), *Api) == Apis.end())) {
        // The reason is added only when there is no MIDI system at all; otherwise the message
        // stops after "build". Both texts go into one arg call, which replaces %1 and %2 in a
        // single pass, so a "%2" typed by the user is not taken for a placeholder.
        const std::string Reason = Apis.empty() ? MidiUnavailableReason() : std::string();
        Result = Ended(UsageError, {},
                       Refusal(QString("--midi-api '%1' is not a MIDI system of this build%2.")
                                   .arg(Shown(Parser.value(MidiApi)),
                                        Reason.empty() ? QString() : ": " + QString::fromStdString(Reason))));
      } else if (Parser.isSet(MidiMap) && !Mode) {
        Result = Ended(UsageError, {},
                       Refusal(QString("--midi-map '%1': choose mackie or learned.").arg(Shown(Parser.value(MidiMap)))));
      } else {
        // Both choices have passed by now. A name that gave no value leaves the default in place.
        if (Api) Setup.Api = *Api;
        if (Mode) Setup.Mode = *Mode;
        Result.Midi = Setup;
      }
    }
  }
  // Out and Err are both empty here exactly when no branch called Ended with a text.
  return Result;
}

// Leaves argv as it is, so QApplication can still find and remove its own options there
// afterwards.
bool AcceptMixDemoCommandLine(int argc, char** argv, TMixDemoCommandLine& Answer) {
  QStringList Arguments;
  // The program's name is passed on too: the parser skips the first entry, and without it the
  // first real argument would be lost.
  for (int i = 0; i < argc; ++i) Arguments << QString::fromLocal8Bit(argv[i]);
  Answer = ReadMixDemoCommandLine(Arguments);
  // Must come before the output, as it may reopen stdout and stderr on the parent's console. A
  // normal start has nothing to print and leaves the streams alone.
  if (!Answer.Out.empty() || !Answer.Err.empty()) UseParentConsole();
  // fputs adds no newline, so each text has to bring its own; an empty one prints nothing.
  std::fputs(Answer.Out.c_str(), stdout);
  std::fputs(Answer.Err.c_str(), stderr);
  return Answer.Run;
}
