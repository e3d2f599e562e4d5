// Two mixer processes on the same port table, as when the program is started
// twice: the second finds the port held, does not list it, and says so when
// the user presses OK anyway; the first keeps the port and works on. Both are
// real processes of velquor_fault_mixer, which starts as the program entry
// does; the far end of the port is read by this test and decoded by the
// virtual board.
#include <gtest/gtest.h>
#include <map>
#include <string>

#include "tests/faults/mixer_run.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"

using namespace velquor::faults;
using velquor::test::TChildProcess;
using velquor::test::PseudoTerminal;

namespace {

constexpr int kReplyMs = 20000;
constexpr int kExitMs = 20000;
constexpr int kQuietMs = 200;
constexpr int kReadMs = 10000;

struct TMixerProcess {
  explicit TMixerProcess(const std::string& PortTable)
      : Process(VELQUOR_FAULT_MIXER, {{"VELQUOR_SERIAL_PORTS", PortTable}, {"QT_QPA_PLATFORM", "offscreen"}}) {}

  // Reads the start-up report: "listed ...", "message ...", "open ...", "ready".
  bool ReadStartup() { return ReadMixerReport(Process, Report, kReplyMs); }
  std::string Ask(const std::string& Order) {
    std::string reply;
    Process.WriteLine(Order);
    Process.ReadLine(reply, kReplyMs);
    return reply;
  }

  TChildProcess Process;
  std::map<std::string, std::string> Report;
};

TEST(BusyPortTest, TheSecondMixerFindsThePortBusyAndTheFirstWorksOn) {
  PseudoTerminal board;
  TMixerProcess first(board.DevicePath());
  ASSERT_TRUE(first.ReadStartup());
  EXPECT_EQ(first.Report["listed"], "COM1");
  EXPECT_EQ(first.Report["open"], "1");
  EXPECT_EQ(board.ReadExactly(kStartupBytes, kReadMs).size(), kStartupBytes);

  {
    TMixerProcess second(board.DevicePath());
    ASSERT_TRUE(second.ReadStartup());
    EXPECT_EQ(second.Report["listed"], "") << "the busy port was listed";
    EXPECT_EQ(second.Report["open"], "0");
    EXPECT_NE(second.Report["message"].find("in use by another program"), std::string::npos)
        << second.Report["message"];
    EXPECT_EQ(second.Ask("round"), "done");
    EXPECT_EQ(board.ReadUntilQuiet(kQuietMs), "") << "the second mixer reached the board";
    second.Process.WriteLine("quit");
    EXPECT_EQ(second.Process.Wait(kExitMs), 0);
  }

  EXPECT_EQ(first.Ask("round"), "done");
  const TBoardState state = DecodedByBoard(board.ReadExactly(kRoundBytes, kReadMs));
  EXPECT_EQ(state.CommandFrames, kRoundFrames);
  EXPECT_EQ(state.ErrorCount, 0u);
  EXPECT_EQ(first.Ask("list"), "listed ") << "the first mixer holds its port";
  first.Process.WriteLine("quit");
  EXPECT_EQ(first.Process.Wait(kExitMs), 0);
}

}  // namespace
