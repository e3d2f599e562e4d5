// A program held up on its way out: a second stop signal within the grace
// period is not the end of it, and one after it ends the program at once
// with the device's own settings put back and the lock file gone, done by
// the signal handler itself. The program is a forked child that holds a
// real pseudo-terminal as COM1 and then never returns to look at the stop.
#include "platform/stop_signals.h"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/uucp_lock.h"
#include "platform/win32_serial.h"
#include "tests/support/deadline.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_settings.h"

using velquor::test::PseudoTerminal;
using velquor::test::SameTerminalSettings;
using velquor::test::ScopedPortTable;
using velquor::test::TerminalSettings;
using velquor::test::WaitUntil;

namespace {

constexpr int kEndMs = 5000;

// Takes COM1 raw at 115200, catches the stop signals, tells Ready, and then
// waits for ever without looking at a stop: a program stuck on its way out.
[[noreturn]] void HoldThePortAndHang(int Ready) {
  win32::HANDLE Port = win32::CreateFileA("COM1", win32::GENERIC_READ | win32::GENERIC_WRITE, 0, nullptr,
                                          win32::OPEN_EXISTING, win32::FILE_ATTRIBUTE_NORMAL, nullptr);
  win32::DCB Dcb{};
  Dcb.DCBlength = sizeof Dcb;
  const bool Taken = Port != win32::kInvalidHandle && win32::GetCommState(Port, &Dcb);
  Dcb.BaudRate = 115200;
  Dcb.ByteSize = 8;
  Dcb.Parity = win32::NOPARITY;
  Dcb.StopBits = win32::ONESTOPBIT;
  Dcb.XonChar = 0x11;
  Dcb.XoffChar = 0x13;
  const bool Set = Taken && win32::SetCommState(Port, &Dcb);
  platform::CatchStopSignals();
  const char Told = Set ? 'y' : 'n';
  [[maybe_unused]] const ssize_t Ignored = write(Ready, &Told, 1);
  for (;;) pause();
}

// Whether Child still runs; once it has ended, Status holds how.
bool Running(pid_t Child, int& Status) { return waitpid(Child, &Status, WNOHANG) == 0; }

TEST(StopSignals, ASecondStopEndsAHeldUpProgramOnlyAfterTheGraceAndPutsTheDeviceBack) {
  PseudoTerminal Board;
  const std::string Device = Board.DevicePath();
  const int Look = open(Device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(Look, 0);
  const termios Before = TerminalSettings(Look);
  const bool Locks = access(platform::UucpLockFolder().c_str(), W_OK) == 0;
  const std::string LockPath = platform::UucpLockFolder() + "/" + platform::UucpLockName(Device);
  ScopedPortTable Table({Device});
  int Ready[2];
  ASSERT_EQ(pipe(Ready), 0);
  const pid_t Child = fork();
  ASSERT_GE(Child, 0);
  if (Child == 0) HoldThePortAndHang(Ready[1]);
  close(Ready[1]);
  char Told = 0;
  ASSERT_EQ(read(Ready[0], &Told, 1), 1);
  close(Ready[0]);
  ASSERT_EQ(Told, 'y') << "the child could not take the port";
  ASSERT_FALSE(SameTerminalSettings(TerminalSettings(Look), Before)) << "the port's settings made no change";
  if (Locks) {
    ASSERT_EQ(access(LockPath.c_str(), F_OK), 0) << "the child took no lock file";
  }

  const auto First = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(Child, SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // Twice more within the grace: a user who presses Ctrl+C again, a rig that
  // repeats its SIGTERM.
  ASSERT_EQ(kill(Child, SIGTERM), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(kill(Child, SIGINT), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int Status = 0;
  ASSERT_TRUE(Running(Child, Status)) << "a second stop within the grace ended the program at once (status "
                                      << Status << ")";

  std::this_thread::sleep_until(First + std::chrono::seconds(platform::kStopGraceSeconds) +
                                std::chrono::milliseconds(100));
  kill(Child, SIGTERM);
  const bool Ended = WaitUntil([&] { return !Running(Child, Status); }, kEndMs);
  if (!Ended) {
    kill(Child, SIGKILL);
    waitpid(Child, nullptr, 0);
  }
  ASSERT_TRUE(Ended) << "a stop after the grace did not end the held-up program";
  EXPECT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGTERM) << "status " << Status;
  EXPECT_TRUE(SameTerminalSettings(TerminalSettings(Look), Before)) << "the device's settings were not put back";
  if (Locks) {
    EXPECT_NE(access(LockPath.c_str(), F_OK), 0) << "the lock file stayed";
  }
  std::remove(LockPath.c_str());
  close(Look);
}

}  // namespace
