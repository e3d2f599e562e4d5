// The stop signals on Windows: the C library's SIGINT (Ctrl+C, Ctrl+Break)
// and SIGTERM, recorded; Windows has no SIGHUP and no descriptor to poll.
#include "platform/stop_signals.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace platform {

namespace {

volatile std::sig_atomic_t Requested = 0;
bool Caught = false;

extern "C" void OnStopSignal(int Signal) {
  if (Requested == 0) Requested = Signal;
  // The C library resets the handler before it calls it.
  std::signal(Signal, OnStopSignal);
}

}  // namespace

void CatchStopSignals() {
  if (Caught) return;
  Caught = true;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

int StopSignal() { return Requested; }

int StopSignalFd() { return -1; }

int StoppedExitStatus() { return 128 + Requested; }

bool WaitReadableUnlessStopped(int) { return Requested == 0; }

bool SleepUnlessStopped(int Milliseconds) {
  // Looked at every 20 ms: a stop ends a long wait soon.
  constexpr auto kSlice = std::chrono::milliseconds(20);
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  while (Requested == 0) {
    const auto Left = End - std::chrono::steady_clock::now();
    if (Left <= std::chrono::steady_clock::duration::zero()) return true;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(Left, kSlice));
  }
  return false;
}

}  // namespace platform
