// velquor_ctl's checks, before any port: every wrong command named by its
// place and its word, exit 2; the options; which port a --port means.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/command_source.h"
#include "ctl/command_table.h"
#include "ctl/ctl_main.h"
#include "ctl/ctl_options.h"
#include "ctl/port_choice.h"
#include "tests/support/port_table_env.h"

using velquor::test::ScopedPortTable;

namespace {

// One run of the whole program: Arguments goes to RunVelquorCtl as it stands, with no program name
// in front. Expected is compared in full, so a message too many fails the case just as a missing
// one does.
struct TCheckCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Script;    // standard input, for --script -
  std::string Expected;  // everything on standard error
};

const TCheckCase kCheckCases[] = {
    {"unknown command", {"init,", "gian", "ch1", "3"}, "",
     "velquor_ctl: command 2: 'gian' is not a command (codecs, program, init, gain, monitor, mute, send, wait; "
     "see --help)\n"},
    {"a decimal comma", {"gain", "ch1", "-6,5"}, "",
     "velquor_ctl: command 2: '5' is not a command (codecs, program, init, gain, monitor, mute, send, wait; see "
     "--help); a comma separates commands, so write a fraction with a point (-6.5)\n"},
    {"unknown output", {"gain", "ch5", "3"}, "",
     "velquor_ctl: command 1: gain: 'ch5' is not an output: ch1, ch2, ch3, ch4, sum or mon\n"},
    {"position above 1000", {"gain", "ch1", "pos", "1001"}, "",
     "velquor_ctl: command 1: gain: '1001' is not a slider position: a whole number from 0 to 1000\n"},
    {"negative position", {"gain", "ch1", "pos", "-1"}, "",
     "velquor_ctl: command 1: gain: '-1' is not a slider position: a whole number from 0 to 1000\n"},
    {"position missing", {"gain", "sum", "pos"}, "",
     "velquor_ctl: command 1: gain: missing the slider position after pos (0 to 1000)\n"},
    {"dB value not a number", {"gain", "ch1", "loud"}, "",
     "velquor_ctl: command 1: gain: 'loud' is not a dB value: a number such as -6 or 3.5\n"},
    {"dB value not finite", {"gain", "ch1", "inf"}, "",
     "velquor_ctl: command 1: gain: 'inf' is not a dB value: a number such as -6 or 3.5\n"},
    {"gain missing", {"gain", "mon"}, "",
     "velquor_ctl: command 1: gain: missing the gain: a dB value (-60 to 12) or pos and a slider position (0 to "
     "1000)\n"},
    {"hex of odd length", {"send", "F1", "020"}, "",
     "velquor_ctl: command 1: send: '020' has an odd number of hex digits (two digits a byte)\n"},
    {"hex with another character", {"send", "F1x2"}, "",
     "velquor_ctl: command 1: send: 'F1x2' holds 'x', which is not a hex digit\n"},
    {"send without bytes", {"send"}, "",
     "velquor_ctl: command 1: send: missing the payload's bytes as hex digits (F1020001)\n"},
    {"monitor source", {"monitor", "5"}, "",
     "velquor_ctl: command 1: monitor: '5' is not a monitor source: 1, 2, 3, 4, mix or off\n"},
    {"monitor without a source", {"monitor"}, "",
     "velquor_ctl: command 1: monitor: missing the monitor source: 1, 2, 3, 4, mix or off\n"},
    {"mute without on or off", {"mute"}, "", "velquor_ctl: command 1: mute: missing on or off\n"},
    {"one word too many", {"mute", "on", "now"}, "", "velquor_ctl: command 1: mute: 'now' is one word too many\n"},
    {"an option after the first command is a word", {"init", "--hex"}, "",
     "velquor_ctl: command 1: init: '--hex' is one word too many\n"},
    {"wait too long", {"wait", "3600001"}, "",
     "velquor_ctl: command 1: wait: '3600001' is not a number of milliseconds: a whole number from 0 to 3600000\n"},
    {"empty command between commas", {"mute", "on", ",", ",", "mute", "off"}, "",
     "velquor_ctl: command line: a comma with no command before or after it\n"},
    {"every wrong line of a script, by its line", {"--script", "-"},
     "init\n# a comment\ngain ch1 pos 2000\n\nmute maybe # no\nwait 10\n",
     "velquor_ctl: <stdin>:3: gain: '2000' is not a slider position: a whole number from 0 to 1000\n"
     "velquor_ctl: <stdin>:5: mute: 'maybe' is neither on nor off\n"},
    {"a character that reorders the line is shown, not obeyed", {"--script", "-"}, "mute \xE2\x80\xAEon\n",
     "velquor_ctl: <stdin>:1: mute: '\\u202Eon' is neither on nor off\n"},
    {"a C1 control is shown, not sent to the terminal", {"--script", "-"}, "mute o\xC2\x9B" "2Jn\n",
     "velquor_ctl: <stdin>:1: mute: 'o\\xC2\\x9B2Jn' is neither on nor off\n"},
    {"a long word is shortened in the middle", {"mute", std::string(1000, 'o') + "n"}, "",
     "velquor_ctl: command 1: mute: '" + std::string(47, 'o') + "\xE2\x80\xA6" + std::string(47, 'o') +
         "n' is neither on nor off\n"},
    {"a control character is shown, not sent to the terminal", {"--script", "-"}, "mu\x1B[2Jte on\n",
     "velquor_ctl: <stdin>:1: 'mu\\x1B[2Jte' is not a command (codecs, program, init, gain, monitor, mute, send, "
     "wait; see --help)\n"},
    // Options.
    {"no command", {"--port", "COM2"}, "", "velquor_ctl: no command given (see --help)\n"},
    {"commands and a script", {"--script", "-", "init"}, "", "velquor_ctl: give commands or --script, not both\n"},
    {"unknown option", {"--baud", "9600", "init"}, "", "velquor_ctl: '--baud' is not an option (see --help)\n"},
    {"option without its value", {"--port"}, "", "velquor_ctl: Missing value after '--port'\n"},
    {"bad address", {"--address", "0x1F1", "init"}, "",
     "velquor_ctl: --address: '0x1F1' is not a byte (0 to 255, or 0x00 to 0xFF)\n"},
    {"flag with a value", {"--hex=1", "init"}, "", "velquor_ctl: Unexpected value after '--hex'\n"},
    {"unknown short option", {"-x", "init"}, "", "velquor_ctl: '-x' is not an option (see --help)\n"},
    {"empty port", {"--port=", "init"}, "", "velquor_ctl: --port needs a port: COMn, its number or a device path\n"},
    {"port number 0", {"--port", "COM0", "init"}, "",
     "velquor_ctl: --port 'COM0': '0' is not a port number: a whole number from 1 to 255\n"},
    {"port number too large", {"--port", "256", "init"}, "",
     "velquor_ctl: --port '256': '256' is not a port number: a whole number from 1 to 255\n"},
};

TEST(CtlCheck, AWrongCommandLineOrScriptIsNamedAndNothingRuns) {
  // The checks use EXPECT, so one wrong message does not hide the results of the rows after it;
  // Case.Name tells which row failed.
  for (const TCheckCase& Case : kCheckCases) {
    std::istringstream In(Case.Script);
    std::ostringstream Out;
    std::ostringstream Err;
    EXPECT_EQ(RunVelquorCtl(Case.Arguments, In, Out, Err), 2) << Case.Name;
    EXPECT_EQ(Err.str(), Case.Expected) << Case.Name;
    EXPECT_EQ(Out.str(), "") << Case.Name;
  }
}

// Three scripts that fail in different ways: a file that does not exist, a name with backslashes,
// and a directory. Only the start of each message is compared, which leaves the reason after the
// last colon open.
TEST(CtlCheck, AScriptThatCannotBeReadIsAnError) {
  std::istringstream In;
  std::ostringstream Out;
  std::ostringstream Err;
  EXPECT_EQ(RunVelquorCtl({"--hex", "--script", "/nonexistent/bring-up.vq"}, In, Out, Err), 2);
  // Calling rfind with position 0 looks for a match at the very start only, so a result of 0 means
  // "begins with".
  EXPECT_EQ(Err.str().rfind("velquor_ctl: cannot read the script '/nonexistent/bring-up.vq': ", 0), 0u)
      << Err.str();
  // Without emptying Err, the first message would stay in front and the next comparison would read
  // that one again.
  Err.str("");
  // The doubled backslashes are C++ escapes for single ones. The message must show them single
  // too, although control characters in a word are written out as \x1B and the like.
  EXPECT_EQ(RunVelquorCtl({"--hex", "--script", "C:\\scripts\\bring-up.vq"}, In, Out, Err), 2);
  EXPECT_EQ(Err.str().rfind("velquor_ctl: cannot read the script 'C:\\scripts\\bring-up.vq': ", 0), 0u)
      << Err.str();
  Err.str("");
  // On Linux a directory can be opened for reading and fails only when it is read, so this run
  // covers an error that comes after a successful open.
  EXPECT_EQ(RunVelquorCtl({"--hex", "--script", "/"}, In, Out, Err), 2);
  EXPECT_EQ(Err.str().rfind("velquor_ctl: cannot read the script '/': ", 0), 0u) << Err.str();
  // Out is not emptied between the three runs, so this one check covers them all.
  EXPECT_EQ(Out.str(), "");
}

// At most 100 wrong commands are listed, and one closing line counts those beyond. The cases stand
// at the limit, one past it, where the wording is singular, and far past it: 5000 - 100 = 4900.
TEST(CtlCheck, ManyWrongLinesListTheFirstHundredAndCountTheRest) {
  struct TCase {
    int WrongLines;
    const char* Last;  // the last line on standard error
  };
  for (const TCase& Case : {TCase{100, "velquor_ctl: <stdin>:101: 'bad' is not a command"},
                            TCase{101, "velquor_ctl: 1 more wrong command not listed"},
                            TCase{5000, "velquor_ctl: 4900 more wrong commands not listed"}}) {
    std::string Script = "mute on\n";
    for (int Line = 0; Line < Case.WrongLines; ++Line) Script += "bad\n";
    std::istringstream In(Script);
    std::ostringstream Out;
    std::ostringstream Err;
    EXPECT_EQ(RunVelquorCtl({"--hex", "--script", "-"}, In, Out, Err), 2);
    std::vector<std::string> Lines;
    std::istringstream Listed(Err.str());
    for (std::string Line; std::getline(Listed, Line);) Lines.push_back(Line);
    // Past the limit there are 100 listed commands and the closing line, 101 in all; at the limit
    // there is no closing line.
    EXPECT_EQ(Lines.size(), Case.WrongLines > 100 ? 101u : 100u) << Case.WrongLines;
    // This has to stop the test, because calling back() on an empty vector below is undefined.
    ASSERT_FALSE(Lines.empty());
    EXPECT_EQ(Lines.back().rfind(Case.Last, 0), 0u) << Lines.back();
    EXPECT_EQ(Out.str(), "");
  }
}

// The limit is 16 × 1,048,576 = 16,777,216 bytes. The test takes both sides of it: one byte more
// is refused, and exactly that many are accepted.
TEST(CtlCheck, AScriptOnStandardInputOver16MBIsRefused) {
  // One comment line, so that the check of the lines costs nothing.
  const auto Script = [](std::size_t Size) {
    std::string Text(Size, ' ');
    // Writing to front() needs a Size of at least 1. The text has no line break, so the whole of
    // it belongs to the comment that the # opens.
    Text.front() = '#';
    return Text;
  };
  std::istringstream In(Script((std::size_t{16} << 20) + 1));
  std::ostringstream Out;
  std::ostringstream Err;
  EXPECT_EQ(RunVelquorCtl({"--hex", "--script", "-"}, In, Out, Err), 2);
  EXPECT_EQ(Err.str(), "velquor_ctl: the script on standard input is larger than 16 MB: not a script\n");
  // A script that holds nothing but a comment ends with 0, whereas a command line with neither
  // commands nor a script is an error.
  std::istringstream Limit(Script(std::size_t{16} << 20));
  Err.str("");
  EXPECT_EQ(RunVelquorCtl({"--hex", "--script", "-"}, Limit, Out, Err), 0);
  EXPECT_EQ(Err.str(), "");
}

TEST(CtlCheck, HelpListsEveryCommandAndVersionNamesTheProgram) {
  std::istringstream In;
  std::ostringstream Out;
  std::ostringstream Err;
  ASSERT_EQ(RunVelquorCtl({"--help"}, In, Out, Err), 0);
  // Each form starts with a line break and two spaces and ends with a space, so it matches only at
  // the start of a help line and as a whole: "mute on|off" mentioned in running text would not do.
  for (const char* Form : {"\n  codecs ", "\n  program ", "\n  init ", "\n  gain ch1|ch2|ch3|ch4|sum|mon DB ",
                           "\n  gain ch1|ch2|ch3|ch4|sum|mon pos P ", "\n  monitor 1|2|3|4|mix|off ",
                           "\n  mute on|off ", "\n  send HEX ", "\n  wait MS "})
    EXPECT_NE(Out.str().find(Form), std::string::npos) << Form;
  // The help text must go first, or the version line would not stand at the start of Out.
  Out.str("");
  ASSERT_EQ(RunVelquorCtl({"--version"}, In, Out, Err), 0);
  EXPECT_EQ(Out.str().rfind("velquor_ctl ", 0), 0u);
  EXPECT_EQ(Err.str(), "");
}

TEST(CtlOptions, OptionsEndAtTheFirstCommandWordAndEveryWordKeepsItsBytes) {
  // The bytes FF and FE occur in no UTF-8 text, and C3 opens a sequence that nothing completes. A
  // parser that passed the name through Unicode text would therefore change it, and the comparison
  // would fail.
  const std::string OddName = "/tmp/\xFF\xFE script \xC3";  // no UTF-8
  const struct {
    const char* Name;
    std::vector<std::string> Arguments;
    // Cases without --port expect COM1, the default.
    std::string Port;
    // An empty optional means that --script was not given, which differs from "-", the script on
    // standard input.
    std::optional<std::string> Script;
    // The rows fill these three by position, in this order.
    bool Hex, Help, Version;
    std::vector<std::string> Words;
  } Cases[] = {
      {"a negative gain is a word", {"gain", "ch1", "-6"}, "COM1", {}, false, false, false, {"gain", "ch1", "-6"}},
      {"an option after a command word is a word", {"--hex", "mute", "on", "--port", "COM2"}, "COM1", {}, true, false,
       false, {"mute", "on", "--port", "COM2"}},
      {"values after = and as the next word", {"--port=COM2", "--script", "-"}, "COM2", "-", false, false, false, {}},
      {"-- ends the options", {"--port", "3", "--", "-6"}, "3", {}, false, false, false, {"-6"}},
      {"the last --port counts", {"--port", "COM2", "--port", "COM3", "init"}, "COM3", {}, false, false, false,
       {"init"}},
      {"bytes of any name pass unchanged", {"--port", "/dev/\xE9\xFF", "--script", OddName}, "/dev/\xE9\xFF", OddName,
       false, false, false, {}},
      {"-h and -v", {"-h", "-v"}, "COM1", {}, false, true, true, {}},
      {"--help and --version", {"--help", "--version"}, "COM1", {}, false, true, true, {}},
  };
  for (const auto& Case : Cases) {
    // Options is new for each case, so a port or flag from the case before cannot pass for a
    // parsed one.
    TCtlOptions Options;
    std::string Error;
    ASSERT_TRUE(ParseCtlOptions(Case.Arguments, Options, Error)) << Case.Name << ": " << Error;
    EXPECT_EQ(Options.Port, Case.Port) << Case.Name;
    EXPECT_EQ(Options.Script, Case.Script) << Case.Name;
    EXPECT_EQ(Options.Hex, Case.Hex) << Case.Name;
    EXPECT_EQ(Options.Help, Case.Help) << Case.Name;
    EXPECT_EQ(Options.Version, Case.Version) << Case.Name;
    EXPECT_EQ(Options.CommandWords, Case.Words) << Case.Name;
  }
}

TEST(CtlCommandSource, CommasSeparateCommandsWhereverTheyStand) {
  std::vector<TCommandText> Commands;
  std::string Error;
  // Commas are tried at the end of a word, at its start, alone and inside it. Splitting does not
  // judge the commands: "5,mute,off" ends "wait 5" and leaves "mute" and "off" as two commands,
  // though neither would pass the later check.
  ASSERT_TRUE(CommandsOfArguments({"init,", "gain", "ch1", "-6", ",mute", "on", ",", "wait", "5,mute,off"},
                                  Commands, Error));
  std::vector<std::vector<std::string>> Words;
  for (const TCommandText& Command : Commands) Words.push_back(Command.Words);
  EXPECT_EQ(Words, (std::vector<std::vector<std::string>>{
                       {"init"}, {"gain", "ch1", "-6"}, {"mute", "on"}, {"wait", "5"}, {"mute"}, {"off"}}));
  // Places count from 1 and the vector from 0, so index 3, "wait 5", is command 4.
  EXPECT_EQ(Commands[3].Place, "command 4");
}

// A command of more words than any fixed one takes: the first few kept one
// by one, the rest as one text, and every check reads them all as written.
TEST(CtlCommandSource, ALongCommandKeepsFewWordsOneByOneAndLosesNone) {
  std::string Script = "send\t1B";
  // Adds the words 00 to 09 ten times over, with one space and two spaces in turn, so that the
  // splitting meets uneven gaps as well as the tab before 1B.
  for (int i = 0; i < 100; ++i) Script += (i % 2 ? "  " : " ") + std::string("0") + static_cast<char>('0' + i % 10);
  Script += ", mute on on on on on on on on on on\n";
  std::vector<TCommandText> Commands;
  std::string Error;
  ASSERT_TRUE(CommandsOfScript("s.vq", Script, Commands, Error)) << Error;
  ASSERT_EQ(Commands.size(), 2u);
  EXPECT_EQ(Commands[0].Words.size(), kCommandWordsKept);
  // The words send, 1B and 00 to 05 are the eight kept one by one, so the rest begins at 06. It is
  // joined with single spaces, although the script has two before 07 and 09.
  EXPECT_EQ(Commands[0].MoreWords.substr(0, 11), "06 07 08 09");
  TCtlStep Step;
  ASSERT_TRUE(CheckCommand(Commands[0], Step, Error)) << Error;
  // With single spaces the whole command would be 7 + 100 × 3 = 307 characters, so a length of 204
  // shows that the text was cut.
  EXPECT_EQ(Step.Text.size(), 200u + 4) << "a message shows the start of a long command";
  EXPECT_EQ(Step.Text.substr(0, 14), "send 1B 00 01 ");
  EXPECT_FALSE(CheckCommand(Commands[1], Step, Error));
  EXPECT_EQ(Error, "s.vq:1: mute: 'on' is one word too many");
  std::ostringstream Out, Err;
  // Only the part before the first comma is run, because the wrong mute after it would have the
  // whole script refused.
  std::istringstream Input(Script.substr(0, Script.find(',')) + "\n");
  ASSERT_EQ(RunVelquorCtl({"--hex", "--script", "-"}, Input, Out, Err), 0) << Err.str();
  // The run from 00 to 09 crosses from the words kept singly, which end at 05, into the joined
  // rest, so a byte lost or repeated at the seam would break the match. The script gives 1B once;
  // the output holds it twice in a row.
  EXPECT_NE(Out.str().find("1B 1B 00 01 02 03 04 05 06 07 08 09 00 01"), std::string::npos) << Out.str();
}

struct TPortCase {
  const char* Port;
  int Number;
};

TEST(CtlPortChoice, ComNAndItsNumberArePortsOfTheMixersTable) {
  // The empty second entry keeps its place, so /dev/ttyS0 is port 3 and not port 2.
  ScopedPortTable Table({"/dev/ttyUSB7", "", "/dev/ttyS0"});
  // Letter case does not matter, and 9 and 255 are accepted although the table has three entries.
  // A device path that the table holds comes back as its number there.
  const std::vector<TPortCase> Cases = {TPortCase{"COM1", 1}, TPortCase{"com3", 3}, TPortCase{"9", 9},
                                        TPortCase{"COM255", 255},
#ifndef _WIN32  // on Windows a port is COMn or its number only
                                        TPortCase{"/dev/ttyS0", 3}, TPortCase{"/dev/ttyUSB7", 1}
#endif
  };
  for (const TPortCase& Case : Cases) {
    TPortChoice Port;
    std::string Error;
    EXPECT_TRUE(ChoosePort(Case.Port, Port, Error)) << Case.Port << ": " << Error;
    EXPECT_EQ(Port.Number, Case.Number) << Case.Port;
    EXPECT_EQ(Port.Device, "") << Case.Port;
  }
#ifndef _WIN32
  // The variable joins the entries with colons, and the empty one shows as two in a row. Choosing
  // a port must leave it as it was.
  EXPECT_STREQ(std::getenv("VELQUOR_SERIAL_PORTS"), "/dev/ttyUSB7::/dev/ttyS0");
#endif
}

#ifndef _WIN32  // device paths are ports on POSIX systems only
TEST(CtlPortChoice, ADevicePathOutsideTheTableIsThatDeviceAndTheTableStaysAsItIs) {
  ScopedPortTable Table({"/dev/ttyUSB0", "/dev/ttyUSB1"});
  // A relative path is expected back as an absolute one, built on the directory the test runs in.
  const std::string Here = std::filesystem::current_path().string();
  // The colon in /dev/odd:name is also what separates the table's entries, so that path could not
  // be written into the table as one entry; it has to come back in Device.
  const struct {
    const char* Text;
    std::string Device;
  } Cases[] = {{"/dev/pts/77", "/dev/pts/77"}, {"/dev/odd:name", "/dev/odd:name"}, {"board-pty", Here + "/board-pty"}};
  for (const auto& Case : Cases) {
    TPortChoice Port;
    std::string Error;
    ASSERT_TRUE(ChoosePort(Case.Text, Port, Error)) << Case.Text << ": " << Error;
    // Number 0 marks a port given by its device. It cannot be mistaken for a real port number,
    // since those start at 1.
    EXPECT_EQ(Port.Number, 0) << Case.Text;
    EXPECT_EQ(Port.Device, Case.Device) << Case.Text;
  }
  EXPECT_STREQ(std::getenv("VELQUOR_SERIAL_PORTS"), "/dev/ttyUSB0:/dev/ttyUSB1");
}
#else
TEST(CtlPortChoice, OnWindowsADevicePathIsNoPort) {
  TPortChoice Port;
  std::string Error;
  // Once the C++ escapes are resolved, the text is \\.\pipe\board, the Windows form of a named
  // pipe's path.
  EXPECT_FALSE(ChoosePort("\\\\.\\pipe\\board", Port, Error));
  EXPECT_NE(Error.find("is not a port of this computer"), std::string::npos) << Error;
}
#endif

}  // namespace
