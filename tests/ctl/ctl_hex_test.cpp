// velquor_ctl --hex: each command's bytes against the link's worked examples
// and the gain law's reference table, with no port anywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ctl/ctl_main.h"

namespace {

struct TRun {
  int Exit = -1;
  std::string Out;
  std::string Err;
};

TRun Ctl(const std::vector<std::string>& Arguments, const std::string& Input = {}) {
  std::istringstream In(Input);
  std::ostringstream Out;
  std::ostringstream Err;
  TRun Run;
  Run.Exit = RunVelquorCtl(Arguments, In, Out, Err);
  Run.Out = Out.str();
  Run.Err = Err.str();
  return Run;
}

// The coefficient write of the link's worked example, for any index and value:
// the value frame, then the index frame.
std::string CoefficientFrames(int Index, std::uint32_t Value) {
  char Text[128];
  std::snprintf(Text, sizeof Text,
                "1B 00 F1 00 20 00 %02X %02X %02X %02X 1B 01 1B 00 F1 00 20 20 %02X 01 00 00 1B 01", Value & 0xFF,
                (Value >> 8) & 0xFF, (Value >> 16) & 0xFF, Value >> 24, Index);
  return Text;
}

struct THexCase {
  const char* Name;
  std::vector<std::string> Arguments;
  std::string Expected;  // the one line that --hex prints, without its newline
};

const THexCase kHexCases[] = {
    // The link's worked examples.
    {"0 dB is 1.0 on coefficient 0", {"gain", "ch1", "0"},
     "1B 00 F1 00 20 00 00 00 00 01 1B 01 1B 00 F1 00 20 20 00 01 00 00 1B 01"},
    {"mute on", {"mute", "on"}, "1B 00 F1 02 00 01 1B 01"},
    {"mute off", {"mute", "off"}, "1B 00 F1 02 00 00 1B 01"},
    {"send escapes a payload 1B, so 1B 01 does not end the frame", {"send", "F1002020", "1B010000"},
     "1B 00 F1 00 20 20 1B 1B 01 00 00 1B 01"},
    {"send of a program frame's payload", {"send", "F1 00 00 00", "01000090", "00000001"},
     "1B 00 F1 00 00 00 01 00 00 90 00 00 00 01 1B 01"},
    {"send takes lower-case digits", {"send", "f1020001"}, "1B 00 F1 02 00 01 1B 01"},
    // Slider positions through the level law, from the gain law's table.
    {"position 0", {"gain", "ch1", "pos", "0"}, CoefficientFrames(0, 66791300)},
    {"position 1", {"gain", "ch2", "pos", "1"}, CoefficientFrames(1, 66239944)},
    {"position 166", {"gain", "ch3", "pos", "166"}, CoefficientFrames(2, 16870186)},
    {"position 167", {"gain", "ch4", "pos", "167"}, CoefficientFrames(3, 16730923)},
    {"position 250", {"gain", "mon", "pos", "250"}, CoefficientFrames(11, 8408526)},
    {"position 251 is a tie, to even", {"gain", "ch1", "pos", "251"}, CoefficientFrames(0, 8339114)},
    {"position 500 on the sum writes 9 and 10", {"gain", "sum", "pos", "500"},
     CoefficientFrames(9, 1058571) + " " + CoefficientFrames(10, 1058571)},
    {"position 999", {"gain", "ch1", "pos", "999"}, CoefficientFrames(0, 16917)},
    {"position 1000", {"gain", "ch1", "pos", "1000"}, CoefficientFrames(0, 16777)},
    // dB values: rounded to single, then the same law, limits included.
    {"+12 dB", {"gain", "ch1", "12"}, CoefficientFrames(0, 66791300)},
    {"+15 dB is limited to +12", {"gain", "ch1", "+15"}, CoefficientFrames(0, 66791300)},
    {"-6 dB", {"gain", "ch2", "-6"}, CoefficientFrames(1, 8408526)},
    {"-6.071999 dB is position 251's tie", {"gain", "ch1", "-6.071999"}, CoefficientFrames(0, 8339114)},
    {"0.047999382 dB is position 166's value", {"gain", "ch1", "0.047999382"}, CoefficientFrames(0, 16870186)},
    {"-60 dB", {"gain", "mon", "-60"}, CoefficientFrames(11, 16777)},
    {"-80 dB is limited to -60", {"gain", "mon", "-80"}, CoefficientFrames(11, 16777)},
    {"-24 dB on the sum", {"gain", "SUM", "-24.0"}, CoefficientFrames(9, 1058571) + " " + CoefficientFrames(10, 1058571)},
    // The monitor source: coefficients 4 to 8 in order, one of them 1.0.
    {"monitor mix", {"monitor", "mix"},
     CoefficientFrames(4, 0) + " " + CoefficientFrames(5, 0) + " " + CoefficientFrames(6, 0) + " " +
         CoefficientFrames(7, 0) + " " + CoefficientFrames(8, 0x01000000)},
    {"monitor 2", {"monitor", "2"},
     CoefficientFrames(4, 0) + " " + CoefficientFrames(5, 0x01000000) + " " + CoefficientFrames(6, 0) + " " +
         CoefficientFrames(7, 0) + " " + CoefficientFrames(8, 0)},
    {"monitor off", {"monitor", "off"},
     CoefficientFrames(4, 0) + " " + CoefficientFrames(5, 0) + " " + CoefficientFrames(6, 0) + " " +
         CoefficientFrames(7, 0) + " " + CoefficientFrames(8, 0)},
    {"wait sends nothing", {"wait", "20"}, ""},
};

TEST(CtlHex, EachCommandPrintsTheBytesOfItsProcessorCommands) {
  for (const THexCase& Case : kHexCases) {
    std::vector<std::string> Arguments{"--hex"};
    Arguments.insert(Arguments.end(), Case.Arguments.begin(), Case.Arguments.end());
    const TRun Run = Ctl(Arguments);
    EXPECT_EQ(Run.Exit, 0) << Case.Name << ": " << Run.Err;
    EXPECT_EQ(Run.Out, Case.Expected + "\n") << Case.Name;
    EXPECT_EQ(Run.Err, "") << Case.Name;
  }
}

TEST(CtlHex, TheAddressOptionGoesIntoEveryPayloadAndIsEscaped) {
  EXPECT_EQ(Ctl({"--address", "0x1B", "--hex", "mute", "on"}).Out, "1B 00 1B 1B 02 00 01 1B 01\n");
  EXPECT_EQ(Ctl({"--hex", "--address=34", "mute", "off"}).Out, "1B 00 22 02 00 00 1B 01\n");
  // send adds no address: its bytes are the whole payload.
  EXPECT_EQ(Ctl({"--address", "0x22", "--hex", "send", "0102"}).Out, "1B 00 01 02 1B 01\n");
}

// A codec frame as hex: 1B, 583 line states, 04.
void ExpectCodecFrame(const std::string& Frame, const char* FirstStates, const char* Name) {
  EXPECT_EQ(Frame.size(), (583 + 2) * 3 - 1) << Name;
  EXPECT_EQ(Frame.rfind(std::string("1B ") + FirstStates, 0), 0u) << Name;
  EXPECT_EQ(Frame.substr(Frame.size() - 8), "8F 8F 04") << Name;
}

TEST(CtlHex, CodecsProgramAndInitAreTheMixersStartUpFrames) {
  const TRun Run = Ctl({"--hex", "codecs", ",", "program", ",init"});
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  std::istringstream Lines(Run.Out);
  std::string Codecs, Program, Init, Extra;
  ASSERT_TRUE(std::getline(Lines, Codecs) && std::getline(Lines, Program) && std::getline(Lines, Init));
  EXPECT_FALSE(std::getline(Lines, Extra));

  // Two codec frames, codec 0 first: its register 15 row begins 88 889,
  // codec 1's the same with 4 taken from each state.
  const std::size_t CodecFrameText = (583 + 2) * 3;
  ASSERT_EQ(Codecs.size(), 2 * CodecFrameText - 1);
  ExpectCodecFrame(Codecs.substr(0, CodecFrameText - 1), "88 88 88 88 89", "codec 0");
  ExpectCodecFrame(Codecs.substr(CodecFrameText), "84 84 84 84 85", "codec 1");

  // One program-load frame of 180 bytes, the header F1 00 00 00 and the
  // 43 words, nothing escaped.
  EXPECT_EQ(Program.size(), 180u * 3 - 1);
  EXPECT_EQ(Program.rfind("1B 00 F1 00 00 00 00 00 00 80 00 00 F0 20 ", 0), 0u);
  EXPECT_EQ(Program.substr(Program.size() - 17), "00 00 00 01 1B 01");

  EXPECT_EQ(Init, Codecs + " " + Program);
}

TEST(CtlHex, AScriptPrintsOneLineACommandInItsOrder) {
  const std::string Script =
      "\xEF\xBB\xBF# bring-up of one board, saved by an editor that marks UTF-8\n"
      "\n"
      "mute on      # quiet while the gains change\n"
      "gain ch1 pos 250\r\n"
      "wait 0\n"
      "mute off, mute on\n"
      "mute off";
  const TRun Run = Ctl({"--hex", "--script", "-"}, Script);
  ASSERT_EQ(Run.Exit, 0) << Run.Err;
  EXPECT_EQ(Run.Out, "1B 00 F1 02 00 01 1B 01\n" + CoefficientFrames(0, 8408526) +
                         "\n\n1B 00 F1 02 00 00 1B 01\n1B 00 F1 02 00 01 1B 01\n1B 00 F1 02 00 00 1B 01\n");
}

}  // namespace
