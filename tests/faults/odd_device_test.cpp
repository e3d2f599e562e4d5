// Devices that are no serial port: a regular file, /dev/null, /dev/zero, a
// directory, a socket, a FIFO, and the terminal this program runs in. Each is
// refused with its reason, through ComOpen and through the mixer's start-up
// (whose message names it), is not listed by the port probe, and is left
// exactly as it was: nothing written to it, nothing changed on it.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "serial/simple232.h"
#include "tests/faults/mixer_run.h"
#include "tests/faults/scratch_folder.h"
#include "tests/faults/session_leader.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_settings.h"

using namespace velquor::faults;
using velquor::test::PseudoTerminal;
using velquor::test::SameTerminalSettings;
using velquor::test::ScopedPortTable;
using velquor::test::TerminalSettings;
using velquor::test::TStartupAnswers;

namespace {

constexpr unsigned kChildLimitSeconds = 10;
constexpr int kQuietMs = 50;
const std::string kFileContent = "board notes: firmware 1.4, codec straps open\n";

struct TOddDevice {
  const char* Name;
  std::string Path;
  unsigned long Reason;
  const char* Told;  // what the failed-open message says
};

// The odd devices, and a reader held on the FIFO that would see any byte.
struct TOddDevices {
  TScratchFolder Scratch;
  std::string File = Scratch.File("ttyUSB0", kFileContent);
  std::string Fifo = Scratch.Fifo("ttyACM0");
  int FifoReader = open(Fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  std::vector<TOddDevice> Devices{
      {"a regular file", File, platform::kErrorNotASerialPort, "is not a serial port"},
      {"/dev/null", "/dev/null", platform::kErrorNotASerialPort, "is not a serial port"},
      {"/dev/zero", "/dev/zero", platform::kErrorNotASerialPort, "is not a serial port"},
      {"a directory", Scratch.Folder("ttyS0"), platform::kErrorNotASerialPort, "is not a serial port"},
      {"a socket", Scratch.Socket("ttyS1"), platform::kErrorNotASerialPort, "is not a serial port"},
      {"a FIFO", Fifo, platform::kErrorNotASerialPort, "is not a serial port"},
      // Each open of it makes a new pseudo-terminal that nothing is connected to.
      {"the pseudo-terminal multiplexer", "/dev/ptmx", platform::kErrorTerminalMaker, "makes a new terminal"},
  };
  ~TOddDevices() {
    if (FifoReader >= 0) close(FifoReader);
  }

  // Nothing reached the file or the FIFO.
  void ExpectUntouched(const char* When) const {
    EXPECT_EQ(Scratch.Read(File), kFileContent) << When << ": the file was changed";
    char byte;
    EXPECT_LE(read(FifoReader, &byte, 1), 0) << When << ": a byte reached the FIFO";
  }
};

class OddDeviceTest : public ::testing::Test {
protected:
  void TearDown() override { ComClose(); }
  TOddDevices FOdd;
};

TEST_F(OddDeviceTest, EachIsRefusedWithItsReasonAndLeftAsItWas) {
  ASSERT_GE(FOdd.FifoReader, 0);
  for (const TOddDevice& d : FOdd.Devices) {
    ASSERT_FALSE(d.Path.empty()) << d.Name;
    ScopedPortTable table({d.Path});
    EXPECT_FALSE(ComOpen(1)) << d.Name;
    EXPECT_EQ(win32::GetLastError(), d.Reason) << d.Name;
    const std::string told = platform::DescribeOpenFailure(1, win32::GetLastError());
    EXPECT_NE(told.find(d.Told), std::string::npos) << d.Name << ": " << told;
    EXPECT_NE(told.find(d.Path), std::string::npos) << d.Name << ": " << told;
    EXPECT_EQ(ComListPorts(), "") << d.Name;
    EXPECT_EQ(ComHandle, win32::kInvalidHandle) << d.Name;
  }
  FOdd.ExpectUntouched("after ComOpen");
}

TEST_F(OddDeviceTest, TheMixerStartsOnEachAndSaysWhyThereIsNoBoard) {
  for (const TOddDevice& d : FOdd.Devices) {
    TMixerRun session({d.Path});
    const TStartupAnswers answers = session.Start();
    EXPECT_EQ(answers.ListedPorts, "") << d.Name;
    EXPECT_NE(answers.Message.find("COM1 (" + d.Path + ")"), std::string::npos) << d.Name << ": " << answers.Message;
    EXPECT_NE(answers.Message.find(d.Told), std::string::npos) << d.Name << ": " << answers.Message;
    EXPECT_EQ(ComHandle, win32::kInvalidHandle) << d.Name;
  }
  FOdd.ExpectUntouched("after start-up");
}

// A path of 100 KB, not valid UTF-8: the message box gets a short, legible
// line instead of one wider than the screen.
TEST(OddDevicePathTest, TheMixerShowsALongUnreadablePathShortAndLegible) {
  const std::string path = "/dev/serial/" + std::string(100 * 1024, '\xFE');
  TMixerRun session({path});
  const TStartupAnswers answers = session.Start();
  EXPECT_LT(answers.Message.size(), 1000u) << "the whole path was shown";
  EXPECT_NE(answers.Message.find("COM1 (/dev/serial/\\xFE"), std::string::npos) << answers.Message;
  EXPECT_NE(answers.Message.find("\xE2\x80\xA6"), std::string::npos) << answers.Message;
}

// In a child that leads a session of its own: the pseudo-terminal becomes its
// controlling terminal, as a terminal window is for a program started in it.
std::string RefuseOwnTerminal(PseudoTerminal& Board) {
  const int own = open(Board.DevicePath().c_str(), O_RDWR);  // no O_NOCTTY: it becomes ours
  if (own < 0 || tcgetsid(own) != getsid(0)) return "the pseudo-terminal did not become the controlling terminal";
  const termios found = TerminalSettings(own);
  ScopedPortTable table({Board.DevicePath(), "/dev/tty"});
  for (std::uint8_t port : {1, 2}) {
    if (ComOpen(port)) return "COM" + std::to_string(port) + " opened the program's own terminal";
    if (win32::GetLastError() != platform::kErrorOwnTerminal)
      return "COM" + std::to_string(port) + " was refused for reason " + std::to_string(win32::GetLastError());
    const std::string told = platform::DescribeOpenFailure(port, win32::GetLastError());
    if (told.find("is this program's own terminal") == std::string::npos) return "told: " + told;
  }
  if (ComListPorts() != "") return "the own terminal was listed";
  if (!SameTerminalSettings(found, TerminalSettings(own))) return "the terminal's settings were changed";
  if (!Board.ReadUntilQuiet(kQuietMs).empty()) return "bytes reached the terminal";
  return {};
}

// A child without a controlling terminal: /dev/tty stands for none.
std::string RefuseTtyWithoutTerminal() {
  ScopedPortTable table({"/dev/tty"});
  if (ComOpen(1)) return "COM1 opened /dev/tty";
  if (win32::GetLastError() != platform::kErrorNoOwnTerminal)
    return "COM1 was refused for reason " + std::to_string(win32::GetLastError());
  const std::string told = platform::DescribeOpenFailure(1, win32::GetLastError());
  if (told.find("controlling terminal, and this program has none") == std::string::npos) return "told: " + told;
  return {};
}

TEST(OwnTerminalTest, TtyWithoutAControllingTerminalSaysWhatItIs) {
  const TChildOutcome outcome = RunInSessionLeader(RefuseTtyWithoutTerminal, kChildLimitSeconds);
  EXPECT_EQ(outcome.Signal, 0) << strsignal(outcome.Signal);
  EXPECT_TRUE(outcome.Passed) << outcome.Failure;
}

TEST(OwnTerminalTest, TheControllingTerminalIsRefusedAndLeftAsItWas) {
  PseudoTerminal board;
  const TChildOutcome outcome = RunInSessionLeader([&board] { return RefuseOwnTerminal(board); }, kChildLimitSeconds);
  EXPECT_EQ(outcome.Signal, 0) << strsignal(outcome.Signal);
  EXPECT_TRUE(outcome.Passed) << outcome.Failure;
}

}  // namespace
