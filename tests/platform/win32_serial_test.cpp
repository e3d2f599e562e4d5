// The Win32 serial calls over termios, on a real pseudo-terminal.
#include "platform/win32_serial.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <ctime>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include "platform/port_errors.h"
#include "platform/serial_device.h"
#include "platform/uucp_lock.h"
#include "tests/support/deadline.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_settings.h"

using velquor::test::PseudoTerminal;
using velquor::test::SameTerminalSettings;
using velquor::test::WaitUntil;
using velquor::test::ScopedPortTable;
using win32::DWORD;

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

// A pid that no running process has: a child that has ended and been reaped.
pid_t DeadPid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

void WriteLockFile(const std::string& device, pid_t pid) {
  char text[16];
  std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
  std::ofstream(platform::UucpLockFolder() + "/" + platform::UucpLockName(device)) << text;
}

std::string LockFileText(const std::string& device) {
  std::ifstream in(platform::UucpLockFolder() + "/" + platform::UucpLockName(device));
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool LockFolderWritable() { return access(platform::UucpLockFolder().c_str(), W_OK) == 0; }

// Who a lock file names.
enum class TLock {
  None,
  RunningJustWritten,  // a running process that has just written it (pid 1, which always runs)
  Dead,                // a process that has ended
  RunningWithoutDevice,  // a running process of ours, long ago, that has no such device open
  RunningWithDevice,     // a running process, long ago, that has the device open (this test)
  RunningBeforeTheDevice,  // a running process of ours, just before the device was made
  RunningFromTheFuture,    // a running process of ours without the device, dated years ahead (a clock set wrong)
  RunningWithDeviceFromTheFuture,  // this test, which has the device open, dated years ahead
};

struct THolderCase {
  const char* name;
  bool flock;          // the other program keeps a flock (as picocom does)
  bool exclusiveFlag;  // its exclusive flag is set
  TLock lock;
  bool busy;  // our open is refused
};

// A child of this test that runs with no descriptor beyond the standard
// three, until the object goes.
struct TLoneChild {
  pid_t Pid = -1;
  TLoneChild() {
    int ready[2];
    if (pipe(ready) != 0) return;
    Pid = fork();
    if (Pid == 0) {
      for (int fd = 3; fd < 1024; ++fd)
        if (fd != ready[1]) close(fd);
      // Told only once the descriptors it was born with are gone.
      [[maybe_unused]] const ssize_t told = write(ready[1], "x", 1);
      close(ready[1]);
      for (;;) pause();
    }
    close(ready[1]);
    char byte;
    [[maybe_unused]] const ssize_t heard = read(ready[0], &byte, 1);
    close(ready[0]);
  }
  ~TLoneChild() {
    kill(Pid, SIGKILL);
    waitpid(Pid, nullptr, 0);
  }
};

pid_t PidFor(TLock lock, const TLoneChild& lone) {
  switch (lock) {
    case TLock::None: return 0;
    case TLock::RunningJustWritten: return 1;
    case TLock::RunningWithoutDevice:
    case TLock::RunningBeforeTheDevice:
    case TLock::RunningFromTheFuture: return lone.Pid;
    case TLock::Dead: return DeadPid();
    case TLock::RunningWithDevice:
    case TLock::RunningWithDeviceFromTheFuture: return getpid();
  }
  return 0;
}

// Makes the lock file as old as one written a minute ago.
void AgeLockFile(const std::string& device) {
  const std::string path = platform::UucpLockFolder() + "/" + platform::UucpLockName(device);
  const timeval minuteAgo[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  utimes(path.c_str(), minuteAgo);
}

// Dates the lock file ten years ahead.
void DateLockFileInTheFuture(const std::string& device) {
  const std::string path = platform::UucpLockFolder() + "/" + platform::UucpLockName(device);
  const time_t later = time(nullptr) + 10L * 365 * 24 * 3600;
  const timeval times[2] = {{later, 0}, {later, 0}};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// Makes the lock file a millisecond older than the device: written for an
// earlier device of the name, as a holder that closes before it removes its
// lock leaves it when the kernel gives the name to a new device at once.
void DateLockFileBeforeTheDevice(const std::string& device) {
  const std::string path = platform::UucpLockFolder() + "/" + platform::UucpLockName(device);
  struct stat made {};
  ASSERT_EQ(stat(device.c_str(), &made), 0);
  timespec before = made.st_ctim;
  before.tv_nsec -= 1000000;
  if (before.tv_nsec < 0) {
    before.tv_nsec += 1000000000;
    --before.tv_sec;
  }
  const timespec times[2] = {before, before};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(Win32SerialTest, APortIsBusyWhileALiveHolderLocksItAndTakenOverWhenTheHolderIsGone) {
  const THolderCase cases[] = {
      {"a flock", true, false, TLock::None, true},
      {"a flock and the exclusive flag", true, true, TLock::None, true},
      {"a lock file that a running process has just written", false, false, TLock::RunningJustWritten, true},
      {"a lock file of a running process that has the device open", false, false, TLock::RunningWithDevice, true},
      {"the exclusive flag alone (its holder died)", false, true, TLock::None, false},
      {"a lock file of a dead process", false, false, TLock::Dead, false},
      {"the flag and a dead process's lock file", false, true, TLock::Dead, false},
      {"an old lock file of a running process without the device (it went away)", false, false,
       TLock::RunningWithoutDevice, false},
      {"a running process's lock file written before the device was made (for another device of the name)", false,
       false, TLock::RunningBeforeTheDevice, false},
      {"a lock file dated in the future of a running process without the device", false, false,
       TLock::RunningFromTheFuture, false},
      {"a lock file dated in the future of a running process that has the device open", false, false,
       TLock::RunningWithDeviceFromTheFuture, true},
  };
  const std::string device = FBoard.DevicePath();
  for (const THolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.lock != TLock::None && !LockFolderWritable()) continue;
    int other = open(device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    if (c.flock) {
      ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    }
    if (c.exclusiveFlag) {
      ASSERT_EQ(ioctl(other, TIOCEXCL), 0);
    }
    const TLoneChild lone;
    const pid_t holder = PidFor(c.lock, lone);
    if (holder != 0) WriteLockFile(device, holder);
    if (c.lock == TLock::RunningWithoutDevice || c.lock == TLock::RunningWithDevice) AgeLockFile(device);
    if (c.lock == TLock::RunningBeforeTheDevice) DateLockFileBeforeTheDevice(device);
    if (c.lock == TLock::RunningFromTheFuture || c.lock == TLock::RunningWithDeviceFromTheFuture)
      DateLockFileInTheFuture(device);
    win32::HANDLE handle = OpenPort("COM1");
    if (!c.busy && c.exclusiveFlag && geteuid() != 0) {
      // The kernel refuses a user who is not root a device with the flag
      // set; the side that keeps the device open (the virtual board) clears
      // a stale one, and then the open succeeds.
      EXPECT_EQ(handle, win32::kInvalidHandle);
      EXPECT_EQ(win32::GetLastError(), static_cast<win32::DWORD>(EBUSY));
      EXPECT_TRUE(platform::ClearStaleExclusiveFlag(other, device));
      handle = OpenPort("COM1");
    }
    if (c.busy) {
      EXPECT_EQ(handle, win32::kInvalidHandle);
      EXPECT_EQ(win32::GetLastError(), static_cast<win32::DWORD>(EBUSY));
      EXPECT_EQ(platform::LastLockHolder(), holder);
      int exclusive = 0;
      ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
      EXPECT_EQ(exclusive != 0, c.exclusiveFlag) << "the failed open changed the other program's exclusive use";
    } else {
      EXPECT_NE(handle, win32::kInvalidHandle);
      if (LockFolderWritable()) {
        char ours[16];
        std::snprintf(ours, sizeof ours, "%10d\n", static_cast<int>(getpid()));
        EXPECT_EQ(LockFileText(device), ours) << "the lock file is not ours while we hold the port";
      }
      win32::CloseHandle(handle);
      EXPECT_EQ(LockFileText(device), "") << "the lock file stayed after the close";
      int exclusive = 0;
      ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
      EXPECT_EQ(exclusive, 0) << "the close left the exclusive flag";
    }
    ioctl(other, TIOCNXCL);
    close(other);
    std::remove((platform::UucpLockFolder() + "/" + platform::UucpLockName(device)).c_str());
  }
}

TEST_F(Win32SerialTest, ALiveHoldersLockFileIsLeftAsItIs) {
  if (!LockFolderWritable()) GTEST_SKIP() << "the lock folder is not writable for this user";
  const std::string device = FBoard.DevicePath();
  WriteLockFile(device, 1);
  const std::string before = LockFileText(device);
  EXPECT_EQ(OpenPort("COM1"), win32::kInvalidHandle);
  EXPECT_EQ(LockFileText(device), before);
  std::remove((platform::UucpLockFolder() + "/" + platform::UucpLockName(device)).c_str());
}

// What the close does to the lock file and the device, in the order the
// kernel saw it (inotify queues the events as the calls are made).
std::vector<std::string> LockAndDeviceEvents(int Watch, int DeviceWatch, const std::string& LockName) {
  std::vector<std::string> events;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t got; (got = read(Watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->wd == DeviceWatch && (event->mask & IN_CLOSE))
        events.push_back("device closed");
      else if (event->wd != DeviceWatch && (event->mask & IN_DELETE) && event->len && LockName == event->name)
        events.push_back("lock file removed");
      at += sizeof(inotify_event) + event->len;
    }
  }
  return events;
}

// Once a pseudo-terminal's last descriptor is closed the kernel may give its
// name to a new device at once; a lock file of ours still there would refuse
// that unrelated device to every other program.
TEST_F(Win32SerialTest, TheLockFileIsRemovedBeforeThePortIsClosed) {
  if (!LockFolderWritable()) GTEST_SKIP() << "the lock folder is not writable for this user";
  const std::string device = FBoard.DevicePath();
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  const int deviceWatch = inotify_add_watch(watch, device.c_str(), IN_CLOSE);
  ASSERT_GE(deviceWatch, 0);
  ASSERT_GE(inotify_add_watch(watch, platform::UucpLockFolder().c_str(), IN_DELETE), 0);
  EXPECT_NE(win32::CloseHandle(handle), 0);
  EXPECT_EQ(LockAndDeviceEvents(watch, deviceWatch, platform::UucpLockName(device)),
            (std::vector<std::string>{"lock file removed", "device closed"}));
  close(watch);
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
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  dcb.ErrorChar = dcb.EofChar = dcb.EvtChar = 0;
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
  EXPECT_EQ(t.c_cc[VSTART], 0x11);
  EXPECT_EQ(t.c_cc[VSTOP], 0x13);
  EXPECT_EQ(t.c_cc[VEOF], _POSIX_VDISABLE) << "a zero special character is disabled";

  // Flow control off in the record is off on the line.
  dcb.fOutX = dcb.fInX = dcb.fOutxCtsFlow = 0;
  dcb.fRtsControl = win32::RTS_CONTROL_ENABLE;
  ASSERT_NE(win32::SetCommState(handle, &dcb), 0);
  ASSERT_EQ(tcgetattr(FdOf(handle), &t), 0);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  win32::CloseHandle(handle);
}

// The record that the serial module writes: 115200 8N1, the standard
// flow-control characters, software flow control off.
win32::DCB LinkSettings(win32::HANDLE handle) {
  win32::DCB dcb{};
  win32::GetCommState(handle, &dcb);
  dcb.BaudRate = 115200;
  dcb.ByteSize = 8;
  dcb.Parity = win32::NOPARITY;
  dcb.StopBits = win32::ONESTOPBIT;
  dcb.fOutX = dcb.fInX = 0;
  dcb.XonChar = 0x11;
  dcb.XoffChar = 0x13;
  dcb.ErrorChar = dcb.EofChar = dcb.EvtChar = 0;
  return dcb;
}

struct TRefusedCase {
  const char* Name;
  void (*Change)(win32::DCB&);
  win32::DWORD Reason;
};

const TRefusedCase kRefusedCases[] = {
    {"a rate the line cannot carry", [](win32::DCB& d) { d.BaudRate = 12345; }, EINVAL},
    {"both flow-control characters 0, as Windows refuses", [](win32::DCB& d) { d.XonChar = d.XoffChar = 0; },
     EINVAL},
    {"both flow-control characters XON", [](win32::DCB& d) { d.XonChar = d.XoffChar = 0x11; }, EINVAL},
    // A pseudo-terminal keeps 8 bits and no parity whatever it is asked, and
    // tcsetattr still reports success.
    {"7 data bits, which the device does not take", [](win32::DCB& d) { d.ByteSize = 7; },
     platform::kErrorSettingsRefused},
    {"even parity, which the device does not take", [](win32::DCB& d) { d.Parity = win32::EVENPARITY; },
     platform::kErrorSettingsRefused},
};

TEST_F(Win32SerialTest, ARecordThatIsRefusedOrDoesNotTakeFailsAndLeavesTheDeviceAsItWas) {
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  for (const TRefusedCase& c : kRefusedCases) {
    termios before{}, after{};
    ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &before), 0);
    win32::DCB dcb = LinkSettings(handle);
    c.Change(dcb);
    EXPECT_EQ(win32::SetCommState(handle, &dcb), 0) << c.Name;
    EXPECT_EQ(win32::GetLastError(), c.Reason) << c.Name;
    ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &after), 0);
    EXPECT_TRUE(SameTerminalSettings(before, after)) << c.Name << ": the device was changed";
  }
  win32::DCB dcb = LinkSettings(handle);
  EXPECT_NE(win32::SetCommState(handle, &dcb), 0) << "the link's own settings were refused";
  win32::CloseHandle(handle);
}

TEST_F(Win32SerialTest, ClosingPutsBackTheSettingsTheDeviceHadAtOpen) {
  // A terminal as a login shell leaves it: cooked, echo on, 9600 baud.
  termios found{};
  ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &found), 0);
  found.c_lflag |= ECHO | ICANON | ISIG;
  found.c_iflag |= ICRNL | IXON;
  found.c_oflag |= OPOST | ONLCR;
  cfsetispeed(&found, B9600);
  cfsetospeed(&found, B9600);
  ASSERT_EQ(tcsetattr(FBoard.DeviceFd(), TCSANOW, &found), 0);
  ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &found), 0);

  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  win32::DCB dcb = LinkSettings(handle);
  ASSERT_NE(win32::SetCommState(handle, &dcb), 0);
  termios during{};
  ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &during), 0);
  ASSERT_FALSE(SameTerminalSettings(found, during)) << "the settings did not change while open";
  DWORD written = 0;
  ASSERT_NE(win32::WriteFile(handle, "raw\n", 4, &written, nullptr), 0);
  EXPECT_NE(win32::CloseHandle(handle), 0);

  termios after{};
  ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &after), 0);
  EXPECT_TRUE(SameTerminalSettings(found, after)) << "the device was left as the port had it";
  EXPECT_EQ(FBoard.ReadUntilQuiet(50), "raw\n") << "the bytes written before the close were changed or lost";
}

TEST_F(Win32SerialTest, ReadFileTakesExactlyTheBytesAskedFor) {
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  win32::DCB dcb{};
  win32::GetCommState(handle, &dcb);
  dcb.BaudRate = 115200;
  win32::SetCommState(handle, &dcb);
  ASSERT_TRUE(FBoard.Write("0123456789"));
  win32::COMSTAT stat{};
  win32::DWORD errors = 1;
  EXPECT_TRUE(WaitUntil([&] { return win32::ClearCommError(handle, &errors, &stat) != 0 && stat.cbInQue >= 10u; },
                        5000));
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

// The far end stops reading: the write takes what the line can hold, then
// fails once no byte has moved for the limit, instead of blocking for as long
// as the far end stays stopped; the close does not wait on the stalled line.
TEST_F(Win32SerialTest, AWriteThatMakesNoProgressFailsAfterTheLimit) {
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  termios found{};
  ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &found), 0);
  win32::DCB dcb = LinkSettings(handle);
  ASSERT_NE(win32::SetCommState(handle, &dcb), 0);
  const std::string data(1 << 20, '\x55');  // far more than the line holds
  DWORD written = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(win32::WriteFile(handle, data.data(), static_cast<DWORD>(data.size()), &written, nullptr), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(win32::GetLastError(), platform::kErrorNoProgress);
  EXPECT_GT(written, 0u) << "the bytes the line took are not counted";
  EXPECT_LT(written, data.size());
  EXPECT_GE(waited, std::chrono::seconds(platform::kNoProgressSeconds)) << "the write gave up before the limit";
  EXPECT_NE(win32::CloseHandle(handle), 0);
  termios after{};
  ASSERT_EQ(tcgetattr(FBoard.DeviceFd(), &after), 0);
  EXPECT_TRUE(SameTerminalSettings(found, after)) << "a stalled device was left as the port had it";
}

// A far end that reads at the pace of a 115200-baud line: the write takes
// well over the limit in all, but bytes keep moving, so it is never cut off.
TEST_F(Win32SerialTest, ALineThatDrainsSlowlyButSteadilyIsNeverCutOff) {
  constexpr std::size_t kBytesPerTenth = 1152;  // 11,520 bytes a second
  constexpr std::size_t kBytes = 56 * 1024;     // some 3 s beyond what the line holds
  win32::HANDLE handle = OpenPort("COM1");
  ASSERT_NE(handle, win32::kInvalidHandle);
  win32::DCB dcb = LinkSettings(handle);
  ASSERT_NE(win32::SetCommState(handle, &dcb), 0);
  std::string data;
  for (std::size_t i = 0; i < kBytes; ++i) data.push_back(static_cast<char>(i * 13));
  std::string received;
  std::thread reader([&] {
    while (received.size() < data.size()) {
      const std::string piece = FBoard.ReadExactly(std::min(kBytesPerTenth, data.size() - received.size()), 10000);
      if (piece.empty()) return;
      received += piece;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  DWORD written = 0;
  EXPECT_NE(win32::WriteFile(handle, data.data(), static_cast<DWORD>(data.size()), &written, nullptr), 0)
      << "reason " << win32::GetLastError();
  EXPECT_EQ(written, data.size());
  reader.join();
  EXPECT_EQ(received, data);
  win32::CloseHandle(handle);
}

}  // namespace
