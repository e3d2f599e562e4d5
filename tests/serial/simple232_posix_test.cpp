// The serial port module on POSIX systems: what the stand-in of the Win32
// calls does to the terminal device itself (its termios settings, its
// exclusive use by one process), read on the device.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "tests/serial/simple232_fixture.h"
#include "tests/support/terminal_settings.h"

using velquor::test::SameTerminalSettings;
using velquor::test::Simple232Test;
using velquor::test::TerminalSettings;

namespace {

TEST_F(Simple232Test, AnotherProcessCannotOpenAPortThisOneHolds) {
  ASSERT_TRUE(ComOpen(1));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ComHandle = win32::kInvalidHandle;  // the child's own module state, nothing open
    _exit(ComOpen(1) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second process opened a busy port";
  EXPECT_TRUE(ComWrite("still mine"));
  EXPECT_EQ(FBoard.ReadExactly(10), "still mine");
}

TEST_F(Simple232Test, TheSettingsThatComSetBaudRateWritesTake) {
  // The driver had software and hardware flow control on before.
  termios found = TerminalSettings(FBoard.DeviceFd());
  found.c_iflag |= IXON | IXOFF;
  found.c_cflag |= CRTSCTS;
  ASSERT_EQ(tcsetattr(FBoard.DeviceFd(), TCSANOW, &found), 0);
  ASSERT_TRUE(ComOpen(1));
  ASSERT_TRUE(ComSetBaudRate(115200)) << "reason " << win32::GetLastError();
  const termios t = TerminalSettings(FBoard.DeviceFd());
  EXPECT_EQ(cfgetospeed(&t), B115200);
  EXPECT_EQ(cfgetispeed(&t), B115200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u) << "XON/XOFF would pause our output or swallow payload bytes";
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u) << "hardware flow control is the driver's";
}

TEST_F(Simple232Test, OpenFailsAndClosesThePortWhenTheDeviceRefusesTheSettings) {
  const termios found = TerminalSettings(FBoard.DeviceFd());
  TSimple232 port;
  EXPECT_FALSE(port.Open(1, 12345));  // a rate that no line carries
  EXPECT_EQ(win32::GetLastError(), platform::kErrorSettingsRefused);
  EXPECT_FALSE(port.IsOpen());
  EXPECT_TRUE(SameTerminalSettings(found, TerminalSettings(FBoard.DeviceFd()))) << "the device was changed";
  EXPECT_NE(platform::DescribeOpenFailure(1, win32::GetLastError()).find("refused the settings 115200 8N1"),
            std::string::npos);
  EXPECT_TRUE(port.Open(1, 115200)) << "the refused port was left busy";
}

TEST_F(Simple232Test, ClosingOrDestroyingThePortLeavesTheDeviceAsFound) {
  const termios found = TerminalSettings(FBoard.DeviceFd());
  {
    TSimple232 port;
    ASSERT_TRUE(port.Open(1, 115200));
    ASSERT_FALSE(SameTerminalSettings(found, TerminalSettings(FBoard.DeviceFd())));
    EXPECT_TRUE(port.Close());
    EXPECT_TRUE(SameTerminalSettings(found, TerminalSettings(FBoard.DeviceFd()))) << "after Close";
    ASSERT_TRUE(port.Open(1, 115200));
  }
  EXPECT_TRUE(SameTerminalSettings(found, TerminalSettings(FBoard.DeviceFd()))) << "after Destroy";
}

}  // namespace
