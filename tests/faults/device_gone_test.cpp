// The serial device goes away mid-session: the far end of the line closes
// (the board or the adapter's other side is gone), the device's path is
// removed (the adapter's node disappears), or both. Every later write and
// poll must return promptly, without a crash, a signal or a hang, the window
// must keep working, and a port whose writes fail is told lost once. The port device is a link to a real
// pseudo-terminal, so that its path can be removed.
#include <QPushButton>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <unistd.h>

#include "mixer/gain_law.h"
#include "app/mix_demo.h"
#include "link/fpga_com_base.h"
#include "serial/simple232.h"
#include "tests/support/far_end.h"
#include "tests/faults/fault_watchdog.h"
#include "tests/faults/mixer_run.h"
#include "tests/faults/scratch_folder.h"
#include "tests/faults/session_leader.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using namespace velquor::faults;
using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;
using velquor::test::TStartupAnswerer;

namespace {

using std::chrono::milliseconds;

constexpr unsigned kChildLimitSeconds = 5;
constexpr int kWritesAfterLoss = 100;
constexpr int kQuietMs = 100;
constexpr int kQuietTotalMs = 5000;
constexpr milliseconds kStepLimit{10000};
constexpr int kPollsToRun = 200;  // ten polls of the window's 20 ms timer

struct TGoneCase {
  const char* Name;
  bool BabbleFirst;        // the board sent bytes that are still waiting
  bool RemovePath;         // the device's node disappears
  bool CloseFarEnd;        // the line's other side is gone
  bool WritesStillArrive;  // the open device goes on carrying bytes
};

const TGoneCase kGoneCases[] = {
    {"the far end closes", false, false, true, false},
    {"the far end closes with bytes still waiting", true, false, true, false},
    {"the path is removed", false, true, false, true},
    {"the path is removed and the far end closes", true, true, true, false},
};

void PrintTo(const TGoneCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The device as the port table names it: a link that the test can remove.
struct TLinkedBoard {
  PseudoTerminal Board;
  TScratchFolder Folder;
  std::string Path = Folder.Link("ttyUSB0", Board.DevicePath());
};

void TakeAway(TLinkedBoard& Linked, const TGoneCase& Case, std::unique_ptr<TFarEndDrain>& Drain) {
  if (Case.BabbleFirst) Linked.Board.Write("babble from a board that is about to go");
  if (Case.RemovePath) unlink(Linked.Path.c_str());
  if (Case.CloseFarEnd) {
    Drain.reset();
    Linked.Board.CloseFarEnd();
  }
}

// In the child: open the port, take the device away, then write and poll.
std::string WriteAndPollAfterLoss(const TGoneCase& Case) {
  TLinkedBoard linked;
  ScopedPortTable table({linked.Path});
  if (!ComOpen(1)) return "the port did not open";
  ComSetBaudRate(DefaultBaudRate);
  auto drain = std::make_unique<TFarEndDrain>(linked.Board.MasterFd(), false);
  TakeAway(linked, Case, drain);
  const std::string round(kRoundBytes, '\x55');
  for (int write = 0; write < kWritesAfterLoss; ++write) {
    if (ComWrite(round) != Case.WritesStillArrive)
      return "write " + std::to_string(write) + " returned " + (Case.WritesStillArrive ? "false" : "true");
    std::string data;
    ComRead(data);
  }
  if (!ComClose()) return "the port did not close";
  if (Case.RemovePath && ComOpen(1)) return "a removed path opened again";
  return {};
}

TEST(DeviceGoneTest, EveryLaterWriteAndPollReturnsWithoutASignal) {
  for (const TGoneCase& c : kGoneCases) {
    const TChildOutcome outcome = RunInSessionLeader([&c] { return WriteAndPollAfterLoss(c); }, kChildLimitSeconds);
    EXPECT_EQ(outcome.Signal, 0) << c.Name << ": ended by signal " << strsignal(outcome.Signal)
                                 << (outcome.Signal == SIGALRM ? " (a call hung)" : "");
    EXPECT_TRUE(outcome.Passed) << c.Name << ": " << outcome.Failure;
  }
}

class DeviceGoneWindowTest : public ::testing::TestWithParam<TGoneCase> {};

TEST_P(DeviceGoneWindowTest, TheWindowKeepsWorking) {
  const TGoneCase& c = GetParam();
  TLinkedBoard linked;
  auto drain = std::make_unique<TFarEndDrain>(linked.Board.MasterFd(), true);
  auto session = std::make_unique<TMixerRun>(std::vector<std::string>{linked.Path});
  {
    TWatchdog watchdog(kStepLimit, "start-up");
    session->Start();
  }
  ASSERT_TRUE(drain->WaitQuiet(kQuietMs, kQuietTotalMs));
  ASSERT_EQ(drain->Take().size(), kStartupBytes);
  EXPECT_EQ(session->Window().windowTitle(), "Velquor Mixer Demo - COM1");
  TakeAway(linked, c, drain);

  auto* slider = session->Control<QSlider>("tbCh1");
  auto* mute = session->Control<QPushButton>("btMute");
  TStartupAnswerer user;
  {
    TWatchdog watchdog(kStepLimit, std::string("the controls after ") + c.Name);
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::mouseClick(mute, Qt::LeftButton);
    QTest::mouseClick(session->Control<QPushButton>("btReset"), Qt::LeftButton);
    QTest::mouseClick(session->Control<QRadioButton>("rbMon2"), Qt::LeftButton);
    TMixerRun::RunEvents(kPollsToRun);
    session->Window().grab();
  }
  // The loss is told once, naming the port and the device; the moves after
  // it are dropped as with no port, and tell nothing more.
  EXPECT_EQ(user.Answers().MessagesShown, c.WritesStillArrive ? 0 : 1);
  if (!c.WritesStillArrive) {
    const std::string& told = user.Answers().Message;
    EXPECT_NE(told.find("COM1 (" + linked.Path + ")"), std::string::npos) << told;
    EXPECT_NE(told.find("was lost"), std::string::npos) << told;
    EXPECT_NE(told.find("without a board until you start it again"), std::string::npos) << told;
    EXPECT_EQ(user.Answers().MessageTitle, "Velquor Mixer Demo");
    EXPECT_EQ(ComHandle, win32::kInvalidHandle);
  }
  // The title tells at a glance whether a board is still reached.
  EXPECT_EQ(session->Window().windowTitle(),
            c.WritesStillArrive ? "Velquor Mixer Demo - COM1" : "Velquor Mixer Demo - no board");
  EXPECT_EQ(slider->value(), 168);
  EXPECT_EQ(session->Control<QLabel>("lbCh1")->text(), LevelLabel(LevelOfPosition(168)));
  EXPECT_EQ(mute->text(), "Unmute");
  EXPECT_TRUE(session->Control<QRadioButton>("rbMon2")->isChecked());
  if (c.WritesStillArrive) {
    ASSERT_TRUE(drain->WaitQuiet(kQuietMs, kQuietTotalMs));
    const TBoardState board = DecodedByBoard(drain->Take());
    EXPECT_EQ(board.CommandFrames, 2 * kRoundFrames + 1 + 1 + kRoundFrames)
        << "two rounds (key press and release), mute, program, round";
    EXPECT_EQ(board.ErrorCount, 0u);
    EXPECT_EQ(board.Muted, true);
  }
  TWatchdog watchdog(kStepLimit, "closing the window");
  session.reset();
  drain.reset();
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceGoneWindowTest, ::testing::ValuesIn(kGoneCases),
                         [](const ::testing::TestParamInfo<TGoneCase>& info) {
                           std::string name;
                           for (const char* p = info.param.Name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
