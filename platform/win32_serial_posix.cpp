// The Win32 serial calls over termios, for POSIX systems.
//
// A HANDLE carries the file descriptor. Everything that the serial module
// relies on from Windows is made to hold here: exclusive use (TIOCEXCL does
// not stop root, so a non-blocking flock backs it up), blocking reads and
// writes, a byte-transparent line once the settings are applied, and failure
// instead of a hang or SIGPIPE when the device has gone away.
#include "platform/win32_serial.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/port_table.h"

namespace win32 {

namespace {

thread_local DWORD LastError = 0;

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

// "COM<n>" with n in 1..255, else 0.
int PortNumberOf(const char* name) {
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

// A special character; the code 0 disables it, as on Windows.
cc_t SpecialChar(char c) { return c == 0 ? static_cast<cc_t>(_POSIX_VDISABLE) : static_cast<cc_t>(c); }

// Whether another open of this terminal asked for exclusive use.
bool TerminalIsExclusive(int fd) {
#ifdef TIOCGEXCL
  int exclusive = 0;
  return isatty(fd) && ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0;
#else
  (void)fd;
  return false;
#endif
}

// Runs a write with SIGPIPE held back, so that a vanished peer gives an error
// result instead of ending the program.
class SigpipeBlock {
public:
  SigpipeBlock() {
    sigemptyset(&FSet);
    sigaddset(&FSet, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    FWasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &FSet, &FOld);
  }
  ~SigpipeBlock() {
    if (FRaised && !FWasPending) {
      timespec zero{0, 0};
      sigtimedwait(&FSet, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &FOld, nullptr);
  }
  void Raised() { FRaised = true; }

private:
  sigset_t FSet{};
  sigset_t FOld{};
  bool FWasPending = false;
  bool FRaised = false;
};

}  // namespace

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void*, DWORD creationDisposition,
                   DWORD, HANDLE) {
  int number = PortNumberOf(fileName);
  if (number == 0 || creationDisposition != OPEN_EXISTING) return Fail(EINVAL), kInvalidHandle;
  std::string path = platform::PortDevicePath(number);
  if (path.empty()) return Fail(ENOENT), kInvalidHandle;

  int mode = (desiredAccess & GENERIC_READ) ? ((desiredAccess & GENERIC_WRITE) ? O_RDWR : O_RDONLY) : O_WRONLY;
  // Non-blocking only for the open itself, so that a modem line without
  // carrier cannot hold it up; reads and writes are blocking afterwards.
  int fd = open(path.c_str(), mode | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(errno), kInvalidHandle;

  if (shareMode == 0) {
    // Root passes a terminal's exclusive flag, so a port that another
    // program holds that way is refused here; flock covers the programs
    // (ours among them) that lock it instead.
    if (TerminalIsExclusive(fd)) {
      close(fd);
      return Fail(EBUSY), kInvalidHandle;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      int error = (errno == EWOULDBLOCK) ? EBUSY : errno;
      close(fd);
      return Fail(error), kInvalidHandle;
    }
    if (isatty(fd)) ioctl(fd, TIOCEXCL);
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    CloseHandle(HandleOf(fd));
    return Fail(error), kInvalidHandle;
  }
  return HandleOf(fd);
}

BOOL CloseHandle(HANDLE handle) {
  int fd = FdOf(handle);
  if (fd < 0) return Fail(EBADF);
  // The exclusive flag outlives the descriptor on a pseudo-terminal whose
  // other side stays open; clear it so that the next open is not refused.
  if (isatty(fd)) ioctl(fd, TIOCNXCL);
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
  termios t{};
  if (fd < 0 || !dcb) return Fail(EBADF);
  if (tcgetattr(fd, &t) != 0) return Fail(errno);

  speed_t speed;
  tcflag_t csize;
  if (!SpeedOfBaud(dcb->BaudRate, speed) || !CsizeOf(dcb->ByteSize, csize)) return Fail(EINVAL);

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
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  if (dcb->fOutX) t.c_iflag |= IXON;
  if (dcb->fInX) t.c_iflag |= IXOFF;
  t.c_cc[VSTART] = SpecialChar(dcb->XonChar);
  t.c_cc[VSTOP] = SpecialChar(dcb->XoffChar);
#if VEOF != VMIN
  t.c_cc[VEOF] = SpecialChar(dcb->EofChar);
#endif
  // Every remaining special character is off: the line carries all 256 values.
  for (int i : {VINTR, VQUIT, VERASE, VKILL, VEOL, VEOL2, VSUSP, VLNEXT, VWERASE, VREPRINT, VDISCARD})
    t.c_cc[i] = static_cast<cc_t>(_POSIX_VDISABLE);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) return Fail(EINVAL);
  return tcsetattr(fd, TCSANOW, &t) == 0 ? 1 : Fail(errno);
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
  while (done < toRead) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (read) *read = done;
      return Fail(n == 0 ? EIO : errno);
    }
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return 1;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void*) {
  int fd = FdOf(handle);
  DWORD done = 0;
  if (written) *written = 0;
  if (fd < 0) return Fail(EBADF);
  // Only a pipe without a reader raises SIGPIPE, and a port opened for reading
  // too holds its own read end; so only a write-only handle needs the guard,
  // which costs three signal calls per write.
  std::optional<SigpipeBlock> sigpipe;
  if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) sigpipe.emplace();
  while (done < toWrite) {
    ssize_t n = ::write(fd, static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, -1) < 0 && errno != EINTR) break;
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) break;
      continue;
    }
    if (n <= 0) {
      if (n < 0 && errno == EPIPE && sigpipe) sigpipe->Raised();
      if (written) *written = done;
      return Fail(n == 0 ? EIO : errno);
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return done == toWrite ? 1 : Fail(EIO);
}

DWORD GetLastError() { return LastError; }

}  // namespace win32
