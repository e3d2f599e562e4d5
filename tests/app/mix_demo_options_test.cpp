// The mixer's command line: which words start the mixer, which end the run
// at once, with what exit status and what text.
#include <gtest/gtest.h>

#include "app/mix_demo_options.h"
#include "velquor_version.h"

namespace {

// Feeds argument lists to ReadMixDemoCommandLine and checks the TMixDemoCommandLine it returns.
// The reader gives back its decision, exit status and texts as values, so a refusal or a help
// request can be tested without ending the process. A table covers which words run the mixer and
// which end it; the tests after it look at what an accepted line hands on, namely the scene's path
// and the optional MIDI and OSC set-ups. Some expectations depend on the system and on the
// features built in.
struct TCase {
  QStringList Arguments;  // after the program's name
  // In the table true goes with exit status 0 and no text; false goes with 0 for an answer that
  // was asked for and with 2 for a usage error.
  bool Run;
  int Exit;
  const char* Out;  // a part of standard output; "" for none at all
  const char* Err;  // a part of standard error; "" for none at all
};

// Rows worth knowing: -pv is refused as one unknown option 'pv', so the v in it doesn't ask for
// the version. The 500 letters come back shortened around an ellipsis (the bytes E2 80 A6), which
// keeps the message readable. Control and direction characters come back as visible escapes. The
// .vq ending is accepted in capitals too.
const TCase Cases[] = {
    {{}, true, 0, "", ""},
    // Qt's own options pass through to QApplication, in each form Qt reads.
    {{"-platform", "offscreen"}, true, 0, "", ""},
    {{"--platform", "offscreen"}, true, 0, "", ""},
    {{"-style=fusion", "-reverse"}, true, 0, "", ""},
    {{"--version"}, false, 0, "velquor_mix_demo " VELQUOR_VERSION "\n" VELQUOR_BUILT_WITHOUT, ""},
    {{"-v"}, false, 0, "velquor_mix_demo " VELQUOR_VERSION "\n" VELQUOR_BUILT_WITHOUT, ""},
    {{"--help"}, false, 0, "COM1, COM2, ...", ""},
    {{"-h"}, false, 0, "\nPorts:\n", ""},
    {{"--frobnicate"}, false, 2, "", "velquor_mix_demo: Unknown option 'frobnicate'.\nTry 'velquor_mix_demo --help'"},
    {{"-pv"}, false, 2, "", "Unknown option 'pv'."},
    {{"--version=2"}, false, 2, "", "Unexpected value after '--version'."},
    {{"-platform"}, false, 2, "", "Missing value after '-platform'."},
    {{"COM1"}, false, 2, "", "Unexpected argument 'COM1': the mixer's only argument is a scene file (FILE.vq)."},
    // What the user typed is shown, never obeyed by the terminal.
    {{QString::fromUtf8("CO\u202EM1")}, false, 2, "", "Unexpected argument 'CO\\u202EM1': the mixer's only"},
    {{QString::fromUtf8("--fro\x1B[2Jb")}, false, 2, "", "Unknown option 'fro\\x1B[2Jb'."},
    {{"--midi-map", QString(500, 'm')}, false, 2, "", "m\xE2\x80\xA6m"},
    // One scene, opened after the start-up.
    {{"bring-up.vq"}, true, 0, "", ""},
    {{"-platform", "offscreen", "/tmp/Bring Up.VQ"}, true, 0, "", ""},
    {{"a.vq", "b.vq"}, false, 2, "", "Unexpected argument 'b.vq': the mixer opens one scene."},
    {{"--midi-in", "Box"}, true, 0, "", ""},
    {{"--midi-map", "mackie", "--midi-out", "Box", "scene.vq"}, true, 0, "", ""},
    {{"--midi-map", "motors"}, false, 2, "", "--midi-map 'motors': choose mackie or learned."},
    {{"--midi-api", "coreaudio", "--midi-in", "Box"}, false, 2, "", "--midi-api 'coreaudio' is not a MIDI system"},
    {{"--midi-in"}, false, 2, "", "Missing value after '--midi-in'."},
    // A usage error wins over --help: nothing is answered as if all was well.
    {{"--help", "--frobnicate"}, false, 2, "", "Unknown option 'frobnicate'."},
};

void ExpectText(const char* What, const std::string& Got, const char* Part) {
  // An empty Part needs its own branch: find("") succeeds on every text, so unwanted output would
  // pass unnoticed.
  if (*Part == '\0')
    EXPECT_EQ(Got, "") << What;
  else
    EXPECT_NE(Got.find(Part), std::string::npos) << What << " lacks \"" << Part << "\":\n" << Got;
}

TEST(MixDemoCommandLine, StartsOnlyOnItsOwnOrQtsOptions) {
  for (const TCase& Case : Cases) {
    // ExpectText doesn't know which row it is checking; the trace adds the arguments to each
    // failure inside the loop.
    SCOPED_TRACE(Case.Arguments.join(' ').toStdString());
    // The program's name goes first, as in argv; the rows leave it out.
    const TMixDemoCommandLine Got = ReadMixDemoCommandLine(QStringList{"velquor_mix_demo"} + Case.Arguments);
    EXPECT_EQ(Got.Run, Case.Run);
    EXPECT_EQ(Got.Exit, Case.Exit);
    ExpectText("standard output", Got.Out, Case.Out);
    ExpectText("standard error", Got.Err, Case.Err);
  }
}

TEST(MixDemoCommandLine, ASceneFileIsHandedOnToBeOpened) {
  // The path is handed on exactly as typed, with its space and capitals, and is found behind a Qt
  // option.
  EXPECT_EQ(ReadMixDemoCommandLine({"velquor_mix_demo", "-style=fusion", "/tmp/Bring Up.VQ"}).ScenePath,
            "/tmp/Bring Up.VQ");
  EXPECT_EQ(ReadMixDemoCommandLine({"velquor_mix_demo"}).ScenePath, "");
  const std::string Help = ReadMixDemoCommandLine({"velquor_mix_demo", "--help"}).Out;
  EXPECT_NE(Help.find("FILE.vq"), std::string::npos) << Help;
}

TEST(MixDemoCommandLine, MidiOptionsChooseTheSetupForTheRun) {
  // An empty optional is not the same as a set-up with default values: it tells the caller that
  // the command line chose nothing.
  EXPECT_FALSE(ReadMixDemoCommandLine({"velquor_mix_demo"}).Midi.has_value()) << "no option: the kept set-up";
  const TMixDemoCommandLine Got = ReadMixDemoCommandLine(
      {"velquor_mix_demo", "--midi-in", "X-Touch", "--midi-out", "X-Touch Out", "--midi-map", "learned", "a.vq"});
  // Asserted because the lines below dereference the optional.
  ASSERT_TRUE(Got.Midi.has_value());
  EXPECT_EQ(Got.Midi->Input, "X-Touch");
  EXPECT_EQ(Got.Midi->Output, "X-Touch Out");
  EXPECT_EQ(Got.Midi->Mode, TMidiMode::Learned);
  // The scene is still recognised after options that take values, so none of them swallowed it.
  EXPECT_EQ(Got.ScenePath, "a.vq");
#ifdef _WIN32
  // An API that belongs to the system the test is built for; a name from another system is
  // refused, as the coreaudio row in the table shows.
  const char* Api = "windows";
#else
  const char* Api = "jack";
#endif
  const TMixDemoCommandLine Chosen = ReadMixDemoCommandLine({"velquor_mix_demo", "--midi-api", Api, "--midi-in", "A"});
  // Without any API built in, even a valid name is refused with status 2, so the set-up is looked
  // at only in the other branch.
  if (MidiApis().empty()) {
    EXPECT_EQ(Chosen.Exit, 2) << "a build without MIDI has no API to choose";
  } else {
    ASSERT_TRUE(Chosen.Midi.has_value()) << Chosen.Err;
    // Made a std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(MidiApiName(Chosen.Midi->Api), std::string(Api));
    // No --midi-map was given, so this fixes the mode that such a set-up starts with.
    EXPECT_EQ(Chosen.Midi->Mode, TMidiMode::Mackie);
  }
}

#ifdef VELQUOR_HAVE_OSC
TEST(MixDemoCommandLine, OscOptionsChooseTheSetupForTheRun) {
  EXPECT_FALSE(ReadMixDemoCommandLine({"velquor_mix_demo"}).Osc.has_value()) << "no option: the kept set-up";
  // --osc-allow may be repeated: the addresses are collected in the order given, IPv4 and IPv6
  // alike.
  const TMixDemoCommandLine Got = ReadMixDemoCommandLine({"velquor_mix_demo", "--osc", "9000", "--osc-allow",
                                                          "192.168.1.20", "--osc-allow", "fe80::1", "--osc-reload"});
  ASSERT_TRUE(Got.Osc.has_value()) << Got.Err;
  EXPECT_TRUE(Got.Osc->Enabled);
  EXPECT_EQ(Got.Osc->Port, 9000);
  EXPECT_EQ(Got.Osc->Allowed, (QStringList{"192.168.1.20", "fe80::1"}));
  EXPECT_TRUE(Got.Osc->AllowReload);
  // Reloading over OSC has to be asked for: with --osc alone it stays off.
  EXPECT_FALSE(ReadMixDemoCommandLine({"velquor_mix_demo", "--osc", "8000"}).Osc->AllowReload);
  // 0 and 65536 lie just outside the range of ports on either side. The allow and reload options
  // are refused without a port instead of being ignored, and a host name is refused where an
  // address is needed.
  const TCase Refused[] = {
      {{"--osc", "0"}, false, 2, "", "--osc '0': give a UDP port from 1 to 65535."},
      {{"--osc", "65536"}, false, 2, "", "--osc '65536'"},
      {{"--osc", "eight"}, false, 2, "", "--osc 'eight'"},
      {{"--osc-allow", "192.168.1.20"}, false, 2, "", "--osc-allow and --osc-reload need --osc PORT."},
      {{"--osc-reload"}, false, 2, "", "need --osc PORT."},
      {{"--osc", "9000", "--osc-allow", "printer.lan"}, false, 2, "", "--osc-allow: \"printer.lan\" is not the address"},
  };
  // Only the exit status and the error text are compared here.
  for (const TCase& c : Refused) {
    const TMixDemoCommandLine Answer = ReadMixDemoCommandLine(QStringList{"velquor_mix_demo"} + c.Arguments);
    EXPECT_EQ(Answer.Exit, 2) << c.Arguments.join(' ').toStdString();
    ExpectText("refusal", Answer.Err, c.Err);
  }
  // Inside the OSC block because the help is expected to list these addresses in a build that has
  // OSC.
  EXPECT_NE(ReadMixDemoCommandLine({"velquor_mix_demo", "--help"}).Out.find("/monitor/{1,2,3,4,mix}"), std::string::npos);
}
#endif

TEST(MixDemoCommandLine, MidiListNamesEveryApiAndEnds) {
  const TMixDemoCommandLine Got = ReadMixDemoCommandLine({"velquor_mix_demo", "--midi-list"});
  EXPECT_FALSE(Got.Run);
  EXPECT_EQ(Got.Exit, 0);
  // With no API built in this loop checks nothing; the branch after it then requires the output to
  // say so. The colon and line break make the name a heading, not just a word somewhere in the
  // text.
  for (TMidiApi Api : MidiApis())
    EXPECT_NE(Got.Out.find(std::string(MidiApiName(Api)) + ":\n"), std::string::npos) << Got.Out;
  if (MidiApis().empty()) {
    EXPECT_NE(Got.Out.find("no MIDI"), std::string::npos) << Got.Out;
  }
}

// What the help says of the ports holds on the system it runs on: the port
// table, its devices and their group on Linux; Device Manager's names and no
// device path, variable or group on Windows.
TEST(MixDemoCommandLine, HelpExplainsThePortsAsTheyAreOnThisSystem) {
  const std::string Help = ReadMixDemoCommandLine({"velquor_mix_demo", "--help"}).Out;
  struct TPart {
    const char* Text;
    // False means that the text must be absent: words that belong to the other system would
    // mislead the reader.
    bool Present;
  };
#ifdef _WIN32
  const TPart Parts[] = {{"COM1, COM2, ...", true},     {"Device Manager", true},  {"USB Serial Port (COM3)", true},
                         {"up to COM255", true},        {"exclusive use", true},   {"-platform", true},
                         {"VELQUOR_SERIAL_PORTS", false}, {"/dev/", false},         {"dialout", false},
                         {"-display", false}};
#else
  // One of these texts spans a line break and its indent, so wrapping the help differently makes
  // the match fail even when the words stay the same.
  const TPart Parts[] = {{"COM1, COM2, ...", true},
                         {"VELQUOR_SERIAL_PORTS=/dev/ttyUSB0::/dev/ttyACM0", true},
                         {"the USB-attached devices first, then the rest, each in name order", true},
                         {"member of the group that\n  owns the device", true},
                         {"-platform", true},
                         {"Device Manager", false}};
#endif
  // Comparing found with Present covers both directions in one check, and a failure prints the
  // whole help.
  for (const TPart& Part : Parts)
    EXPECT_EQ(Help.find(Part.Text) != std::string::npos, Part.Present) << Part.Text << " in:\n" << Help;
}

}  // namespace
