// The Win32 serial calls over termios, for POSIX systems.
//
// A HANDLE carries the file descriptor of an open terminal device; a small
// table beside it keeps what each open port needs later (the settings to put
// back at close, whether a write found it stalled). Everything that the
// serial module relies on from Windows is made to hold here: exclusive use
// (TIOCEXCL does not stop root, so a non-blocking flock backs it up), reads
// and writes that return only when done, a byte-transparent line once the
// settings are applied, and failure instead of a hang when the device has
// gone away or stopped taking bytes. The descriptor is non-blocking; the
// waiting is done here, with poll, so that it has a limit.
#include "platform/win32_serial.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#include "platform/emergency_release.h"
#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "platform/serial_device.h"
#include "platform/system_console.h"
#include "platform/uucp_lock.h"

namespace win32 {

namespace {

thread_local DWORD LastError = 0;
thread_local pid_t LastHolder = 0;

BOOL Fail(int error) {
  LastError = static_cast<DWORD>(error);
  return 0;
}

HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd)); }

// The descriptor behind a handle, or -1 for the invalid handle and values
// that cannot be descriptors.
int FdOf(HANDLE handle) {
  auto value = reinterpret_cast<std::intptr_t>(handle);
  return (value < 0 || value > 0x7FFFFFFF) ? -1 : static_cast<int>(value);
}

// "COM<n>" or Windows' device name of it, "\\.\COM<n>", with n in 1..255,
// else 0.
int PortNumberOf(const char* name) {
  constexpr const char* kDevicePrefix = "\\\\.\\";
  if (name && std::strncmp(name, kDevicePrefix, 4) == 0) name += 4;
  if (!name || std::strncmp(name, "COM", 3) != 0 || name[3] < '1' || name[3] > '9') return 0;
  int number = 0;
  for (const char* p = name + 3; *p; ++p) {
    if (*p < '0' || *p > '9') return 0;
    number = number * 10 + (*p - '0');
    if (number > 255) return 0;
  }
  return number;
}

struct SpeedEntry {
  DWORD baud;
  speed_t speed;
};

constexpr SpeedEntry kSpeeds[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

bool SpeedOfBaud(DWORD baud, speed_t& speed) {
  for (const auto& entry : kSpeeds)
    if (entry.baud == baud) return speed = entry.speed, true;
  return false;
}

DWORD BaudOfSpeed(speed_t speed) {
  for (const auto& entry : kSpeeds)
    if (entry.speed == speed) return entry.baud;
  return 0;
}

BYTE ByteSizeOf(tcflag_t cflag) {
  switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
  }
}

bool CsizeOf(BYTE byteSize, tcflag_t& csize) {
  switch (byteSize) {
    case 5: csize = CS5; return true;
    case 6: csize = CS6; return true;
    case 7: csize = CS7; return true;
    case 8: csize = CS8; return true;
    default: return false;
  }
}

BYTE ParityOf(tcflag_t cflag) {
  if (!(cflag & PARENB)) return NOPARITY;
#ifdef CMSPAR
  if (cflag & CMSPAR) return (cflag & PARODD) ? MARKPARITY : SPACEPARITY;
#endif
  return (cflag & PARODD) ? ODDPARITY : EVENPARITY;
}

bool ApplyParity(BYTE parity, tcflag_t& cflag) {
  cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
#ifdef CMSPAR
  cflag &= ~static_cast<tcflag_t>(CMSPAR);
#endif
  switch (parity) {
    case NOPARITY: return true;
    case ODDPARITY: cflag |= PARENB | PARODD; return true;
    case EVENPARITY: cflag |= PARENB; return true;
#ifdef CMSPAR
    case MARKPARITY: cflag |= PARENB | PARODD | CMSPAR; return true;
    case SPACEPARITY: cflag |= PARENB | CMSPAR; return true;
#endif
    default: return false;
  }
}

// The special characters that SetCommState turns off, and all that it sets.
constexpr int kDisabledChars[] = {VINTR, VQUIT, VERASE, VKILL, VEOL, VEOL2, VSUSP, VLNEXT, VWERASE, VREPRINT, VDISCARD};
constexpr int kSpecialChars[] = {VSTART, VSTOP, VEOF,  VINTR, VQUIT,    VERASE,   VKILL, VEOL,
                                 VEOL2,  VSUSP, VLNEXT, VWERASE, VREPRINT, VDISCARD, VMIN,  VTIME};

// A special character; the code 0 disables it, as on Windows.
cc_t SpecialChar(char c) { return c == 0 ? static_cast<cc_t>(_POSIX_VDISABLE) : static_cast<cc_t>(c); }

// Whether another open of this terminal asked for exclusive use.
bool TerminalIsExclusive(int fd) {
#ifdef TIOCGEXCL
  int exclusive = 0;
  return ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
  (void)fd;
  return false;
#endif
}

// A character device that is a terminal: the only kind of file that is a
// serial port. Files, directories, sockets, FIFOs, /dev/null and /dev/zero
// are not.
bool IsTerminalDevice(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISCHR(info.st_mode) && isatty(fd);
}

// What sysfs says of a character device: a terminal, something else, or
// nothing (it does not know the device: pseudo-terminals, systems without
// sysfs).
enum class TDeviceKind { Terminal, Other, Unknown };

TDeviceKind KindInSysfs(dev_t device) {
  const std::string entry =
      "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
  struct stat info {};
  if (lstat(entry.c_str(), &info) != 0) return TDeviceKind::Unknown;
  char target[4096];
  const ssize_t length = readlink((entry + "/subsystem").c_str(), target, sizeof target - 1);
  if (length <= 0) return TDeviceKind::Unknown;
  target[length] = '\0';
  const std::string subsystem = target;
  return subsystem.size() >= 4 && subsystem.compare(subsystem.size() - 4, 4, "/tty") == 0 ? TDeviceKind::Terminal
                                                                                           : TDeviceKind::Other;
}

// Whether the character device at path is a terminal, found without opening
// it for writing: from sysfs, or else by a read-only look (which a device
// that is no terminal, /dev/null among them, does not mind). 0 when it is, or
// the reason why not.
int TerminalWithoutWriting(const std::string& path, dev_t device) {
  switch (KindInSysfs(device)) {
    case TDeviceKind::Terminal: return 0;
    case TDeviceKind::Other: return static_cast<int>(platform::kErrorNotASerialPort);
    case TDeviceKind::Unknown: break;
  }
  const int look = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (look < 0) return errno;
  const bool terminal = isatty(look);
  close(look);
  return terminal ? 0 : static_cast<int>(platform::kErrorNotASerialPort);
}

// No running program holds the device's flock: tried on fd and let go at once.
bool FlockIsFree(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
  flock(fd, LOCK_UN);
  return true;
}

// The terminal that this program runs in: its controlling terminal (the
// kernel tells its session only to a member of that session, /dev/tty
// included), or the terminal on its standard input, output or error.
bool IsOwnTerminal(int fd) {
  const pid_t session = tcgetsid(fd);
  if (session != -1 && session == getsid(0)) return true;
  struct stat port {};
  if (fstat(fd, &port) != 0) return false;
  for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat info {};
    if (isatty(standard) && fstat(standard, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == port.st_rdev)
      return true;
  }
  return false;
}

// Two devices of Linux's tty driver that are terminals and yet no port: the
// pseudo-terminal multiplexer, whose every open makes a new pseudo-terminal
// that nothing is connected to, and /dev/tty, which stands for the opening
// program's controlling terminal. 0 for any other device, else the reason.
int TerminalStandIn(dev_t device) {
#ifdef __linux__
  constexpr unsigned kTtyMajor = 5, kTtyMinor = 0, kPtmxMinor = 2;
  if (device == makedev(kTtyMajor, kPtmxMinor)) return static_cast<int>(platform::kErrorTerminalMaker);
  if (device != makedev(kTtyMajor, kTtyMinor)) return 0;
  // Its read-only open, which changes nothing, fails when there is none.
  const int look = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (look < 0) return static_cast<int>(platform::kErrorNoOwnTerminal);
  close(look);
  return static_cast<int>(platform::kErrorOwnTerminal);
#else
  (void)device;
  return 0;
#endif
}

// What the stand-in keeps about each open port: the settings that the device
// had at open (put back at close) and whether a write has found it stalled.
struct TOpenPort {
  termios AtOpen{};
  bool Stalled = false;
  std::string Path;        // the device (links resolved), for its lock file
  bool LockFile = false;   // ours, removed at close
};

std::mutex PortsMutex;
std::map<int, TOpenPort> Ports;

void Register(int fd, TOpenPort port) {
  std::lock_guard lock(PortsMutex);
  Ports[fd] = std::move(port);
}

std::optional<TOpenPort> Unregister(int fd) {
  std::lock_guard lock(PortsMutex);
  auto found = Ports.find(fd);
  if (found == Ports.end()) return std::nullopt;
  TOpenPort port = found->second;
  Ports.erase(found);
  return port;
}

void MarkStalled(int fd) {
  std::lock_guard lock(PortsMutex);
  if (auto found = Ports.find(fd); found != Ports.end()) found->second.Stalled = true;
}

using Clock = std::chrono::steady_clock;
constexpr auto kNoProgressLimit = std::chrono::seconds(platform::kNoProgressSeconds);
constexpr auto kDrainStep = std::chrono::milliseconds(10);
constexpr auto kWaitSlice = std::chrono::milliseconds(100);

enum class TWait { Ready, TimedOut, Failed };

// Waits until fd is ready for Events or Deadline passes. It looks again at
// least every kWaitSlice: the kernel does not always wake a writer when room
// appears on a pseudo-terminal (data moved on by its own worker).
TWait WaitReady(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return TWait::TimedOut;
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min(left, kWaitSlice).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return TWait::Failed;
    // An error or hang-up shows in the read or write that follows.
    if (ready > 0) return TWait::Ready;
  }
}

// Bytes written and not yet sent by the device; 0 when it cannot say.
int BytesQueuedForOutput(int fd) {
  int queued = 0;
  return ioctl(fd, TIOCOUTQ, &queued) == 0 ? queued : 0;
}

// Lets the device send what it holds before its settings change back, so the
// last frames do not go out at the old rate; gives up when the queue makes no
// progress for the no-progress limit. True when it drained.
bool DrainOutput(int fd) {
  int queued = BytesQueuedForOutput(fd);
  auto deadline = Clock::now() + kNoProgressLimit;
  while (queued > 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kDrainStep);
    const int now = BytesQueuedForOutput(fd);
    if (now < queued) deadline = Clock::now() + kNoProgressLimit;
    queued = now;
  }
  return true;
}

// The termios fields that SetCommState sets, as the device holds them.
bool SameSettings(const termios& wanted, const termios& held) {
  constexpr tcflag_t kLineBits = CSIZE | CSTOPB | PARENB | PARODD | CREAD | CLOCAL | CRTSCTS
#ifdef CMSPAR
                                 | CMSPAR
#endif
      ;
  if (wanted.c_iflag != held.c_iflag || wanted.c_oflag != held.c_oflag || wanted.c_lflag != held.c_lflag ||
      (wanted.c_cflag & kLineBits) != (held.c_cflag & kLineBits) || cfgetispeed(&wanted) != cfgetispeed(&held) ||
      cfgetospeed(&wanted) != cfgetospeed(&held))
    return false;
  for (int i : kSpecialChars)
    if (wanted.c_cc[i] != held.c_cc[i]) return false;
  return true;
}

// Every field of two settings, as tcgetattr gives them.
bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// The path with every link resolved; the path itself when that fails.
std::string RealPath(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string resolved = real;
  std::free(real);
  return resolved;
}

// The running holder of a lock file on the device, by the name given or by
// the device's own name; 0 when there is none.
pid_t LiveHolderByEitherName(const std::string& path, const std::string& device) {
  for (const std::string& name : {path, device})
    if (const pid_t holder = platform::LiveUucpLockHolder(name); holder != 0) return holder;
  return 0;
}

// Opens the device at path under the serial rules (serial_device.h).
HANDLE OpenDevicePath(const std::string& path, DWORD desiredAccess, bool exclusive) {
  LastHolder = 0;
  // Only a character device that is a terminal is opened for writing at
  // all: opening a FIFO would wake a program that waits on it, and nothing
  // else can be a serial port.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Fail(errno), kInvalidHandle;
  if (!S_ISCHR(info.st_mode)) return Fail(static_cast<int>(platform::kErrorNotASerialPort)), kInvalidHandle;
  if (platform::IsSystemConsole(info.st_rdev)) return Fail(static_cast<int>(platform::kErrorSystemConsole)), kInvalidHandle;
  if (const int reason = TerminalStandIn(info.st_rdev); reason != 0) return Fail(reason), kInvalidHandle;
  if (const int reason = TerminalWithoutWriting(path, info.st_rdev); reason != 0) {
    // A user who is not root may not even look at a terminal whose holder
    // set its exclusive flag; a holder that keeps a lock file is named all
    // the same.
    if (reason == EBUSY) LastHolder = LiveHolderByEitherName(path, RealPath(path));
    return Fail(reason), kInvalidHandle;
  }
  // A program that keeps only a lock file (minicom) holds the device as
  // surely as one that keeps a flock.
  // Lock files are by name: ours is the device's own (a link's target), and
  // one that another program took by the link's name counts as well.
  const std::string device = RealPath(path);
  if (exclusive) {
    if (const pid_t holder = LiveHolderByEitherName(path, device); holder != 0) {
      LastHolder = holder;
      return Fail(EBUSY), kInvalidHandle;
    }
  }

  int mode = (desiredAccess & GENERIC_READ) ? ((desiredAccess & GENERIC_WRITE) ? O_RDWR : O_RDONLY) : O_WRONLY;
  // Non-blocking for good: a modem line without carrier cannot hold up the
  // open, and ReadFile and WriteFile wait with a limit of their own instead
  // of blocking in the kernel.
  int fd = open(path.c_str(), mode | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(errno), kInvalidHandle;
  bool lockFile = false;
  // The lock file goes before the descriptor: once a pseudo-terminal's last
  // descriptor is closed the kernel may give its name to a new one, and a
  // lock of ours still naming it would refuse that unrelated device.
  const auto refuse = [&](DWORD error) {
    if (lockFile) platform::ReleaseUucpLock(device);
    close(fd);
    Fail(static_cast<int>(error));
    return kInvalidHandle;
  };
  // Checked again on the open device, in case the path changed meanwhile.
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || opened.st_rdev != info.st_rdev || !IsTerminalDevice(fd))
    return refuse(platform::kErrorNotASerialPort);
  if (IsOwnTerminal(fd)) return refuse(platform::kErrorOwnTerminal);

  if (exclusive) {
    // Root passes a terminal's exclusive flag, and minicom and picocom do
    // not set it: the locks are what tell a live holder. A flag that is set
    // while neither lock is held was left by a holder that died; it is
    // taken over below.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
    pid_t holder = 0;
    switch (platform::TakeUucpLock(device, holder)) {
      case platform::TUucpLockResult::Taken: lockFile = true; break;
      case platform::TUucpLockResult::HeldBy: LastHolder = holder; return refuse(EBUSY);
      // A lock folder that we may not write to: the flock and the
      // exclusive flag still keep our programs and picocom out.
      case platform::TUucpLockResult::NotWritable: break;
    }
  }
  termios atOpen{};
  if (tcgetattr(fd, &atOpen) != 0) return refuse(errno);
  if (exclusive) ioctl(fd, TIOCEXCL);
  Register(fd, TOpenPort{atOpen, false, device, lockFile});
  platform::NoteOpenPort(fd, atOpen, lockFile ? platform::UucpLockPath(device) : std::string());
  return HandleOf(fd);
}

}  // namespace

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void*, DWORD creationDisposition,
                   DWORD, HANDLE) {
  LastHolder = 0;
  if (!fileName || creationDisposition != OPEN_EXISTING) return Fail(EINVAL), kInvalidHandle;
  // An absolute path names the device itself; anything else must be COMn.
  std::string path;
  if (platform::IsDevicePath(fileName)) {
    path = fileName;
  } else {
    const int number = PortNumberOf(fileName);
    if (number == 0) return Fail(EINVAL), kInvalidHandle;
    path = platform::PortDevicePath(number);
    if (path.empty()) return Fail(ENOENT), kInvalidHandle;
  }
  return OpenDevicePath(path, desiredAccess, shareMode == 0);
}

BOOL CloseHandle(HANDLE handle) {
  int fd = FdOf(handle);
  if (fd < 0) return Fail(EBADF);
  if (std::optional<TOpenPort> port = Unregister(fd)) {
    platform::ForgetOpenPort(fd);
    // A stalled device would hold the close (and the settings) for as long
    // as the driver waits to send: what it still holds is dropped instead.
    if (port->Stalled || !DrainOutput(fd)) tcflush(fd, TCOFLUSH);
    // Only what changed is put back: a probe that changed nothing leaves
    // the driver alone.
    termios now{};
    if (tcgetattr(fd, &now) == 0 && !SameTermios(now, port->AtOpen)) tcsetattr(fd, TCSANOW, &port->AtOpen);
    // The exclusive flag outlives the descriptor on a pseudo-terminal whose
    // other side stays open; clear it so that the next open is not refused.
    ioctl(fd, TIOCNXCL);
    // Released while the device is still ours (see refuse above): the flock
    // keeps our programs out until the close.
    if (port->LockFile) platform::ReleaseUucpLock(port->Path);
    return close(fd) == 0 ? 1 : Fail(errno);
  }
  return close(fd) == 0 ? 1 : Fail(errno);
}

BOOL GetCommState(HANDLE handle, DCB* dcb) {
  int fd = FdOf(handle);
  termios t{};
  if (fd < 0 || !dcb) return Fail(EBADF);
  if (tcgetattr(fd, &t) != 0) return Fail(errno);

  DCB d{};
  d.DCBlength = sizeof(DCB);
  d.BaudRate = BaudOfSpeed(cfgetospeed(&t));
  d.fBinary = 1;
  d.fParity = (t.c_iflag & INPCK) ? 1 : 0;
  d.fOutxCtsFlow = (t.c_cflag & CRTSCTS) ? 1 : 0;
  d.fRtsControl = (t.c_cflag & CRTSCTS) ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
  d.fDtrControl = DTR_CONTROL_ENABLE;
  d.fOutX = (t.c_iflag & IXON) ? 1 : 0;
  d.fInX = (t.c_iflag & IXOFF) ? 1 : 0;
  d.ByteSize = ByteSizeOf(t.c_cflag);
  d.Parity = ParityOf(t.c_cflag);
  d.StopBits = (t.c_cflag & CSTOPB) ? TWOSTOPBITS : ONESTOPBIT;
  d.XonChar = static_cast<char>(t.c_cc[VSTART]);
  d.XoffChar = static_cast<char>(t.c_cc[VSTOP]);
  d.EofChar = static_cast<char>(t.c_cc[VEOF]);
  *dcb = d;
  return 1;
}

BOOL SetCommState(HANDLE handle, DCB* dcb) {
  int fd = FdOf(handle);
  termios before{};
  if (fd < 0 || !dcb) return Fail(EBADF);
  // Windows refuses a record whose two flow-control characters are equal,
  // whether software flow control is on or not.
  if (dcb->XonChar == dcb->XoffChar) return Fail(EINVAL);
  if (tcgetattr(fd, &before) != 0) return Fail(errno);

  speed_t speed;
  tcflag_t csize;
  if (!SpeedOfBaud(dcb->BaudRate, speed) || !CsizeOf(dcb->ByteSize, csize)) return Fail(EINVAL);

  termios t = before;
  cfmakeraw(&t);  // no echo, no line editing, no CR/NL translation, no signals
  t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | csize | CREAD | CLOCAL;
  if (!ApplyParity(dcb->Parity, t.c_cflag)) return Fail(EINVAL);
  if (dcb->fParity)
    t.c_iflag |= INPCK;
  else
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK);
  if (dcb->StopBits == ONESTOPBIT)
    t.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
  else
    t.c_cflag |= CSTOPB;
  if (dcb->fOutxCtsFlow || dcb->fRtsControl == RTS_CONTROL_HANDSHAKE)
    t.c_cflag |= CRTSCTS;
  else
    t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  if (dcb->fOutX) t.c_iflag |= IXON;
  if (dcb->fInX) t.c_iflag |= IXOFF;
  // The line discipline looks at the flow-control characters only while
  // IXON or IXOFF is on, so with both off they carry no meaning.
  t.c_cc[VSTART] = SpecialChar(dcb->XonChar);
  t.c_cc[VSTOP] = SpecialChar(dcb->XoffChar);
#if VEOF != VMIN
  t.c_cc[VEOF] = SpecialChar(dcb->EofChar);
#endif
  // Every remaining special character is off: the line carries all 256 values.
  for (int i : kDisabledChars) t.c_cc[i] = static_cast<cc_t>(_POSIX_VDISABLE);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return Fail(EINVAL);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    int error = errno;
    tcsetattr(fd, TCSANOW, &before);
    return Fail(error);
  }
  // tcsetattr succeeds when any one change took; a driver drops what its
  // hardware cannot do (a pseudo-terminal, for one, keeps 8 bits and no
  // parity whatever it is asked), so read back and check every setting.
  termios held{};
  if (tcgetattr(fd, &held) != 0 || !SameSettings(t, held)) {
    tcsetattr(fd, TCSANOW, &before);
    return Fail(static_cast<int>(platform::kErrorSettingsRefused));
  }
  return 1;
}

BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* stat) {
  int fd = FdOf(handle);
  int waiting = 0;
  if (fd < 0) return Fail(EBADF);
  if (ioctl(fd, FIONREAD, &waiting) != 0) return Fail(errno);
  if (errors) *errors = 0;
  if (stat) *stat = COMSTAT{0, static_cast<DWORD>(waiting), 0};
  return 1;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void*) {
  int fd = FdOf(handle);
  DWORD done = 0;
  if (read) *read = 0;
  if (fd < 0) return Fail(EBADF);
  auto deadline = Clock::now() + kNoProgressLimit;
  while (done < toRead) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      deadline = Clock::now() + kNoProgressLimit;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      TWait wait = WaitReady(fd, POLLIN, deadline);
      if (wait == TWait::Ready) continue;
      if (read) *read = done;
      return Fail(wait == TWait::TimedOut ? static_cast<int>(platform::kErrorNoProgress) : errno);
    }
    if (read) *read = done;
    return Fail(n == 0 ? EIO : errno);
  }
  if (read) *read = done;
  return 1;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void*) {
  int fd = FdOf(handle);
  DWORD done = 0;
  if (written) *written = 0;
  if (fd < 0) return Fail(EBADF);
  // Every handle is a terminal, which reports a vanished far end as EIO and
  // never raises SIGPIPE. A full line is waited on for at most the
  // no-progress limit, counted from the moment the line is found full and
  // afresh after every byte that goes, so a line that drains slowly but
  // steadily is never cut off. A write that the line takes at once (nearly
  // all of them) never reads the clock.
  std::optional<Clock::time_point> deadline;
  while (done < toWrite) {
    ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n > 0) {
      done += static_cast<DWORD>(n);
      deadline.reset();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (!deadline) deadline = Clock::now() + kNoProgressLimit;
      TWait wait = WaitReady(fd, POLLOUT, *deadline);
      if (wait == TWait::Ready) continue;
      if (written) *written = done;
      if (wait == TWait::Failed) return Fail(errno);
      MarkStalled(fd);
      return Fail(static_cast<int>(platform::kErrorNoProgress));
    }
    if (written) *written = done;
    return Fail(n == 0 ? EIO : errno);
  }
  if (written) *written = done;
  return 1;
}

void SetLastError(DWORD error) { LastError = error; }

DWORD GetLastError() { return LastError; }

}  // namespace win32

namespace platform {

win32::HANDLE OpenSerialDevice(const std::string& Path, bool Exclusive) {
  return win32::OpenDevicePath(Path, win32::GENERIC_READ | win32::GENERIC_WRITE, Exclusive);
}

int DescriptorOfHandle(win32::HANDLE Handle) { return win32::FdOf(Handle); }

int ReadableDescriptor(win32::HANDLE Handle) { return win32::FdOf(Handle); }

// The descriptor is watched instead.
win32::HANDLE StartReadableWait(win32::HANDLE) { return nullptr; }

pid_t LastLockHolder() { return win32::LastHolder; }

bool ClearStaleExclusiveFlag(int Fd, const std::string& Path) {
  if (!win32::TerminalIsExclusive(Fd) || !win32::FlockIsFree(Fd) || LiveUucpLockHolder(Path) != 0) return false;
  return ioctl(Fd, TIOCNXCL) == 0;
}

}  // namespace platform
