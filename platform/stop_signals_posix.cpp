// The stop signals on POSIX systems: sigaction without SA_RESTART, and a
// pipe whose read end turns readable when a stop comes (the handler writes
// one byte and nobody reads it, so it stays readable). The handler keeps the
// time of the first stop (CLOCK_MONOTONIC, async-signal-safe) to tell a
// repeated stop from one after the grace.
#include "platform/stop_signals.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/emergency_release.h"

namespace platform {

namespace {

volatile std::sig_atomic_t Requested = 0;
timespec FirstStop{};
int StopPipe[2] = {-1, -1};
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Whether the grace since the first stop is over.
bool GraceIsOver() {
  timespec Now {};
  clock_gettime(CLOCK_MONOTONIC, &Now);
  const long long Ms = (static_cast<long long>(Now.tv_sec) - FirstStop.tv_sec) * 1000 +
                       (Now.tv_nsec - FirstStop.tv_nsec) / 1000000;
  return Ms >= kStopGraceSeconds * 1000LL;
}

extern "C" void OnStopSignal(int Signal) {
  const int Saved = errno;
  if (Requested != 0) {
    // Asked again after the grace: the program is held up on its way out.
    // What the regular close would put back is put back here, then the
    // signal ends it as it would without us.
    if (GraceIsOver()) {
      ReleaseOpenPortsNow();
      std::signal(Signal, SIG_DFL);
      raise(Signal);
    }
  } else {
    clock_gettime(CLOCK_MONOTONIC, &FirstStop);
    Requested = Signal;
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Ignored = write(StopPipe[1], &Byte, 1);
  }
  errno = Saved;
}

}  // namespace

void CatchStopSignals() {
  if (StopPipe[0] >= 0 || pipe2(StopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction Action {};
  Action.sa_handler = OnStopSignal;
  sigemptyset(&Action.sa_mask);
  for (int Signal : kStopSignals) sigaddset(&Action.sa_mask, Signal);
  Action.sa_flags = 0;  // no SA_RESTART: a blocking call returns to look
  for (int Signal : kStopSignals) sigaction(Signal, &Action, nullptr);
}

int StopSignal() { return Requested; }

int StopSignalFd() { return StopPipe[0]; }

// The descriptor is watched instead.
void* StopSignalEvent() { return nullptr; }

int StoppedExitStatus() { return 128 + Requested; }

namespace {

// Polls Fd (when not -1) and the stop descriptor for at most TimeoutMs (-1:
// no limit). False when a stop has come.
bool PollUnlessStopped(int Fd, int TimeoutMs) {
  using Clock = std::chrono::steady_clock;
  const auto End = Clock::now() + std::chrono::milliseconds(TimeoutMs);
  for (;;) {
    if (Requested != 0) return false;
    int Left = -1;
    if (TimeoutMs >= 0) {
      Left = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(End - Clock::now()).count());
      if (Left <= 0) return true;
    }
    pollfd Waits[2] = {{StopPipe[0], POLLIN, 0}, {Fd, POLLIN, 0}};
    const int Count = Fd >= 0 ? 2 : 1;
    const int Ready = poll(Waits, static_cast<nfds_t>(Count), Left);
    if (Requested != 0) return false;
    if (Ready < 0 && errno == EINTR) continue;
    if (Ready < 0) return true;  // the read that follows tells what failed
    if (Count == 2 && Waits[1].revents != 0) return true;
  }
}

}  // namespace

bool WaitReadableUnlessStopped(int Fd) { return PollUnlessStopped(Fd, -1); }

bool SleepUnlessStopped(int Milliseconds) { return PollUnlessStopped(-1, Milliseconds); }

}  // namespace platform
