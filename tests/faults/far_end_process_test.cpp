// The far end of the line is a real process, the virtual board, on a real
// pseudo-terminal: it is killed (kill -9, as when the board's adapter is
// pulled) or stopped (SIGSTOP, as a board that holds the line). The window
// is blocked at most for the no-progress limit of one write, the user is told
// once which port was lost and why, and later moves send nothing and tell
// nothing more. How long the window was blocked is recorded with the test's
// result (window_blocked_ms), not checked against a budget.
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <string>

#include "platform/port_errors.h"
#include "serial/simple232.h"
#include "tests/faults/fault_watchdog.h"
#include "tests/faults/mixer_run.h"
#include "tests/support/program_run.h"
#include "tests/support/startup_answerer.h"

using namespace velquor::faults;
using velquor::test::TChildProcess;
using velquor::test::TStartupAnswerer;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kBoardStartMs = 20000;
constexpr int kBoardExitMs = 5000;
constexpr int kStartupDrainMs = 300;
constexpr int kMessageMs = 200;
constexpr int kMovesAfterLoss = 5;
// Far more rounds than the pseudo-terminal holds (about 18 KB, 64 rounds).
constexpr int kMostMoves = 400;
constexpr milliseconds kStepLimit{30000};

// velquor_board in a process of its own; its first line is its device.
struct TBoardProcess {
  TChildProcess Process{VELQUOR_BOARD, {{"QT_QPA_PLATFORM", "offscreen"}}};
  std::string Device;
  TBoardProcess() { Process.ReadLine(Device, kBoardStartMs); }
  // A stopped board must go on to be ended by TChildProcess.
  ~TBoardProcess() {
    if (Process.Pid() > 0) kill(Process.Pid(), SIGCONT);
  }
  bool Signal(int Number) { return Process.Pid() > 0 && kill(Process.Pid(), Number) == 0; }
};

struct TFarEndCase {
  const char* Name;
  int Signal;           // what the board's process gets
  const char* Told;     // why the port was lost, in the message
  bool WaitsForLimit;   // the write that finds it waits for the limit
};

const TFarEndCase kFarEndCases[] = {
    {"kill -9 of the board", SIGKILL, "the device has gone away", false},
    {"SIGSTOP of the board", SIGSTOP, "the device took no bytes for 2 seconds", true},
};

void PrintTo(const TFarEndCase& Case, std::ostream* Out) { *Out << Case.Name; }

class FarEndProcessTest : public ::testing::TestWithParam<TFarEndCase> {};

TEST_P(FarEndProcessTest, TheWindowIsBackAfterOneWriteAndTheLossIsToldOnce) {
  const TFarEndCase& c = GetParam();
  TBoardProcess board;
  ASSERT_EQ(board.Device.rfind("/dev/", 0), 0u) << "the board printed " << board.Device;
  TMixerRun session({board.Device});
  ASSERT_EQ(session.Start().Message, "");
  ASSERT_NE(ComHandle, win32::kInvalidHandle);
  TMixerRun::RunEvents(kStartupDrainMs);
  ASSERT_TRUE(board.Signal(c.Signal));
  if (c.Signal == SIGKILL) board.Process.Wait(kBoardExitMs);

  TStartupAnswerer user;
  auto* slider = session.Control<QSlider>("tbCh1");
  slider->setFocus();
  Clock::duration blocked{};
  int moves = 0;
  {
    TWatchdog watchdog(kStepLimit, std::string("slider moves after ") + c.Name);
    while (ComHandle != win32::kInvalidHandle && moves < kMostMoves) {
      const auto start = Clock::now();
      QTest::keyClick(slider, Qt::Key_PageDown);
      blocked = std::max(blocked, Clock::now() - start);
      ++moves;
    }
  }
  const auto blockedMs = std::chrono::duration_cast<milliseconds>(blocked).count();
  RecordProperty("window_blocked_ms", static_cast<int>(blockedMs));
  RecordProperty("rounds_before_loss", moves);
  std::cout << c.Name << ": the window was blocked for " << blockedMs << " ms at most, the port lost after "
            << moves << " rounds" << std::endl;
  ASSERT_EQ(ComHandle, win32::kInvalidHandle) << "no write failed in " << moves << " rounds";
  if (c.WaitsForLimit) {
    EXPECT_GE(blocked, std::chrono::seconds(platform::kNoProgressSeconds)) << "the write gave up early";
  }

  {
    TWatchdog watchdog(kStepLimit, std::string("the message after ") + c.Name);
    TMixerRun::RunEvents(kMessageMs);
    for (int move = 0; move < kMovesAfterLoss; ++move) {
      QTest::keyClick(slider, Qt::Key_PageDown);
      TMixerRun::RunEvents(kMessageMs / kMovesAfterLoss);
    }
  }
  EXPECT_EQ(user.Answers().MessagesShown, 1);
  const std::string& told = user.Answers().Message;
  EXPECT_NE(told.find("COM1 (" + board.Device + ") was lost"), std::string::npos) << told;
  EXPECT_NE(told.find(c.Told), std::string::npos) << told;
  EXPECT_NE(told.find("without a board until you start it again"), std::string::npos) << told;
  EXPECT_EQ(slider->value(), 166 + 2 * (moves + kMovesAfterLoss)) << "the window stopped taking moves";
}

INSTANTIATE_TEST_SUITE_P(Cases, FarEndProcessTest, ::testing::ValuesIn(kFarEndCases),
                         [](const ::testing::TestParamInfo<TFarEndCase>& info) {
                           return info.param.Signal == SIGKILL ? std::string("Killed") : std::string("Stopped");
                         });

}  // namespace
