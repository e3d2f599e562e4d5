/*
 * Runs the far side of a pseudo-terminal on worker threads, one kind reading and one writing. Each
 * worker polls for at most kStopCheckMs and then looks at its stop flag again, which is how Stop
 * can join it while the line is idle or full. Progress reaches the caller through atomic counters;
 * only the kept bytes need the mutex.
 */
#include "tests/support/far_end.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace velquor::faults {

namespace {

// How often a worker looks at its stop flag while the line is idle or full.
constexpr int kStopCheckMs = 20;
// A multiple of kByteValues, so the flood's pattern runs on without a jump when it wraps from its
// last byte to its first.
constexpr std::size_t kChunkBytes = 64 * 1024;
constexpr int kByteValues = 256;

// Waits for Events on Fd for at most kStopCheckMs; true when ready.
bool Ready(int Fd, short Events) {
  pollfd p{Fd, Events, 0};
  return poll(&p, 1, kStopCheckMs) > 0 && (p.revents & Events);
}

}  // namespace

// The thread starts inside the initializer list, so FThread must stay the last member: the flag,
// counter, mutex and string it uses have to exist before it runs.
TFarEndDrain::TFarEndDrain(int MasterFd, bool Keep) : FThread([this, MasterFd, Keep] { Run(MasterFd, Keep); }) {}

TFarEndDrain::~TFarEndDrain() { Stop(); }

void TFarEndDrain::Stop() {
  FStop = true;
  if (FThread.joinable()) FThread.join();
}

void TFarEndDrain::Run(int MasterFd, bool Keep) {
  char buffer[kChunkBytes];
  while (!FStop) {
    if (!Ready(MasterFd, POLLIN)) continue;
    ssize_t n = read(MasterFd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;  // nobody holds the device any more
    if (Keep) {
      std::lock_guard lock(FMutex);
      FKept.append(buffer, static_cast<std::size_t>(n));
    }
    // Counted after the append, so a caller who sees a byte in Bytes() also finds it in Take()
    // when keeping.
    FBytes += static_cast<std::uint64_t>(n);
  }
}

std::string TFarEndDrain::Take() {
  std::lock_guard lock(FMutex);
  std::string kept;
  kept.swap(FKept);
  return kept;
}

bool TFarEndDrain::WaitQuiet(int QuietMs, int TotalMs) const {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(TotalMs);
  std::uint64_t seen = Bytes();
  // Silence is measured from the call, not from the last byte before it, so a TotalMs shorter than
  // QuietMs gives false even on a silent line.
  auto quietSince = Clock::now();
  while (Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (Bytes() != seen) {
      seen = Bytes();
      quietSince = Clock::now();
    } else if (Clock::now() - quietSince >= std::chrono::milliseconds(QuietMs)) {
      return true;
    }
  }
  return false;
}

TFarEndFlood::TFarEndFlood(int MasterFd, std::uint64_t Count)
    : FMasterFd(MasterFd), FSavedFlags(fcntl(MasterFd, F_GETFL)) {
  // Set before the thread starts, since a blocking write on a full line would keep the worker from
  // seeing FStop.
  fcntl(MasterFd, F_SETFL, FSavedFlags | O_NONBLOCK);
  FThread = std::thread([this, MasterFd, Count] { Run(MasterFd, Count); });
}

TFarEndFlood::~TFarEndFlood() { Stop(); }

void TFarEndFlood::Stop() {
  FStop = true;
  if (FThread.joinable()) {
    FThread.join();
    // Inside the joinable branch, so the flags are put back once, and only after the last write.
    fcntl(FMasterFd, F_SETFL, FSavedFlags);
  }
}

void TFarEndFlood::Run(int MasterFd, std::uint64_t Count) {
  std::string pattern(kChunkBytes, '\0');
  for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>(i % kByteValues);
  while (!FStop && FWritten < Count) {
    // A short write resumes at the right byte: after 1000 bytes taken, the next write starts at
    // offset 1000 with value 232 (1000 % 256). Byte k of the stream is therefore always k % 256.
    const std::uint64_t offset = FWritten % pattern.size();
    const std::uint64_t length = std::min<std::uint64_t>(pattern.size() - offset, Count - FWritten);
    ssize_t n = write(MasterFd, pattern.data() + offset, length);
    if (n > 0) {
      FWritten += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      Ready(MasterFd, POLLOUT);
    } else {
      break;  // the line failed
    }
  }
  FFinished = true;
}

}  // namespace velquor::faults
