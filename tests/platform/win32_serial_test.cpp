// The Win32 serial calls over termios, on a real pseudo-terminal.
#include "platform/win32_serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <cerrno>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;

namespace {

int FdOf(win32::HANDLE handle) { return static_cast<int>(reinterpret_cast<std::intptr_t>(handle)); }

win32::HANDLE OpenPort(const char* name) {
  return win32::CreateFileA(name, win32::GENERIC_READ | win32::GENERIC_WRITE, 0, nullptr, win32::OPEN_EXISTING,
                            win32::FILE_ATTRIBUTE_NORMAL, nullptr);
}

class Win32SerialTest : public ::testing::Test {
protected:
  PseudoTerminal FBoard;
  ScopedPortTable FTable{{FBoard.DevicePath()}};
};

TEST_F(Win32SerialTest, OnlyTheNamesCom1ToCom255Open) {
  for (const char* name : {"COM0", "COM256", "COM01", "com1", "COM1x", "COM", "/dev/null", ""}) {
    EXPECT_EQ(OpenPort(name), win32::kInvalidHandle) << name;
  }
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  EXPECT_NE(fcntl(FdOf(handle), F_GETFD) & FD_CLOEXEC, 0) << "the port leaks into child processes";
  EXPECT_NE(win32::CloseHandle(handle), 0);
  EXPECT_EQ(win32::CloseHandle(win32::kInvalidHandle), 0);
}

TEST_F(Win32SerialTest, APortThatAnotherProgramHoldsExclusivelyIsBusyEvenForRoot) {
  // Another program's exclusive open, without a lock file or flock.
  int other = open(FBoard.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
  EXPECT_EQ(OpenPort("COM1"), win32::kInvalidHandle);
  EXPECT_EQ(win32::GetLastError(), static_cast<win32::DWORD>(EBUSY));
  int exclusive = 0;
  ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
  EXPECT_NE(exclusive, 0) << "the failed open took the other program's exclusive use away";
  ioctl(other, TIOCNXCL);
  close(other);
  win32::HANDLE handle = OpenPort("COM1");
  EXPECT_NE(handle, win32::kInvalidHandle);
  win32::CloseHandle(handle);
}

TEST_F(Win32SerialTest, TheSettingsMakeTheLineRawAndKeepTheFlowControlOfTheDriver) {
  // Flow control set by someone else before the port is opened.
  int other = open(FBoard.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  termios before{};
  tcgetattr(other, &before);
  before.c_cflag |= CRTSCTS;
  before.c_iflag |= IXON | IXOFF;
  tcsetattr(other, TCSANOW, &before);
  close(other);

  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  win32::DCB dcb{};
  ASSERT_NE(win32::GetCommState(handle, &dcb), 0);
  dcb.BaudRate = 115200;
  dcb.ByteSize = 8;
  dcb.Parity = win32::NOPARITY;
  dcb.StopBits = win32::ONESTOPBIT;
  dcb.XonChar = dcb.XoffChar = dcb.ErrorChar = dcb.EofChar = dcb.EvtChar = 0;
  ASSERT_NE(win32::SetCommState(handle, &dcb), 0);

  termios t{};
  ASSERT_EQ(tcgetattr(FdOf(handle), &t), 0);
  EXPECT_EQ(cfgetospeed(&t), B115200);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  EXPECT_NE(t.c_cflag & CLOCAL, 0u) << "the carrier line must be ignored";
  EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP), 0u);
  EXPECT_NE(t.c_cflag & CRTSCTS, 0u) << "hardware flow control of the driver was dropped";
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF))
      << "software flow control of the driver was dropped";
  EXPECT_EQ(t.c_cc[VSTART], _POSIX_VDISABLE);
  EXPECT_EQ(t.c_cc[VSTOP], _POSIX_VDISABLE);

  // Flow control off in the record is off on the line.
  dcb.fOutX = dcb.fInX = dcb.fOutxCtsFlow = 0;
  dcb.fRtsControl = win32::RTS_CONTROL_ENABLE;
  ASSERT_NE(win32::SetCommState(handle, &dcb), 0);
  ASSERT_EQ(tcgetattr(FdOf(handle), &t), 0);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  win32::CloseHandle(handle);
}

TEST_F(Win32SerialTest, ARateTheLineCannotCarryIsRefusedAndNothingChanges) {
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  termios before{}, after{};
  tcgetattr(FdOf(handle), &before);
  win32::DCB dcb{};
  ASSERT_NE(win32::GetCommState(handle, &dcb), 0);
  dcb.BaudRate = 12345;
  EXPECT_EQ(win32::SetCommState(handle, &dcb), 0);
  tcgetattr(FdOf(handle), &after);
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  win32::CloseHandle(handle);
}

TEST_F(Win32SerialTest, ReadFileTakesExactlyTheBytesAskedFor) {
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  win32::DCB dcb{};
  win32::GetCommState(handle, &dcb);
  dcb.BaudRate = 115200;
  win32::SetCommState(handle, &dcb);
  ASSERT_TRUE(FBoard.Write("0123456789"));
  usleep(20000);
  win32::COMSTAT stat{};
  win32::DWORD errors = 1;
  ASSERT_NE(win32::ClearCommError(handle, &errors, &stat), 0);
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(stat.cbInQue, 10u);
  char buffer[16] = {};
  win32::DWORD read = 0;
  ASSERT_NE(win32::ReadFile(handle, buffer, 4, &read, nullptr), 0);
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  ASSERT_NE(win32::ClearCommError(handle, &errors, &stat), 0);
  EXPECT_EQ(stat.cbInQue, 6u);
  win32::CloseHandle(handle);
}

TEST(Win32SerialPipeTest, AWriteToAPipeWhoseReaderWentAwayFailsWithoutASignal) {
  char folder[] = "/tmp/velquor-fifoXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/port";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  ScopedPortTable table({path});
  int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  win32::HANDLE handle = win32::CreateFileA("COM1", win32::GENERIC_WRITE, 0, nullptr, win32::OPEN_EXISTING,
                                            win32::FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(handle, win32::kInvalidHandle);
  close(reader);
  win32::DWORD written = 99;
  EXPECT_EQ(win32::WriteFile(handle, "lost", 4, &written, nullptr), 0);  // SIGPIPE would end the test here
  EXPECT_EQ(written, 0u);
  win32::CloseHandle(handle);
  unlink(path.c_str());
  rmdir(folder);
}

}  // namespace
