#include "ctl/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ios>
#include <unistd.h>

#include "platform/stop_signals.h"

namespace {

constexpr const char* kNullDevice = "/dev/null";

bool DescriptorClosed(int Fd) {
#ifdef F_GETFD
  return fcntl(Fd, F_GETFD) == -1 && errno == EBADF;
#else
  // No fcntl: a descriptor that cannot be duplicated is not open.
  const int Copy = dup(Fd);
  if (Copy >= 0) close(Copy);
  return Copy < 0 && errno == EBADF;
#endif
}

}  // namespace

void GuardStandardDescriptors() {
  for (int Fd = 0; Fd <= 2; ++Fd) {
    if (!DescriptorClosed(Fd)) continue;
    // open() takes the lowest free number, which is Fd; dup2 in case it is not.
    const int Null = open(kNullDevice, Fd == 0 ? O_WRONLY : O_RDONLY);
    if (Null >= 0 && Null != Fd) {
      dup2(Null, Fd);
      close(Null);
    }
  }
}

TStandardInputBuffer::int_type TStandardInputBuffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  for (;;) {
    // A stop ends the wait for more input at once (a pipe or a FIFO may
    // never send more): the read fails as interrupted.
    if (!platform::WaitReadableUnlessStopped(0)) {
      errno = EINTR;
      throw std::ios_base::failure("stopped while reading standard input");
    }
    const auto Count = read(0, FBuffer, sizeof FBuffer);
    if (Count > 0) {
      setg(FBuffer, FBuffer, FBuffer + Count);
      return traits_type::to_int_type(*gptr());
    }
    if (Count == 0) return traits_type::eof();
    if (errno == EINTR || errno == EAGAIN) continue;
    // The istream that called turns this into its badbit; errno stays.
    const int Reason = errno;
    errno = Reason;
    throw std::ios_base::failure("cannot read standard input");
  }
}

bool FlushStandardOutput(std::ostream& Out, std::string& Error) {
  errno = 0;
  Out.flush();
  const bool Written = Out.good() && std::fflush(stdout) == 0 && !std::ferror(stdout);
  if (Written) return true;
  Error = std::string("cannot write to standard output: ") + std::strerror(errno != 0 ? errno : EIO);
  return false;
}
