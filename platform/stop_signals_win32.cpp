// The stop signals on Windows: the C library's SIGINT (Ctrl+C, Ctrl+Break)
// and SIGTERM, recorded, and an event set for the event loop to wait on;
// Windows has no SIGHUP and no descriptor to poll.
#include "platform/stop_signals.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace platform {

namespace {

volatile std::sig_atomic_t Requested = 0;
bool Caught = false;
// Set with the first stop; made before the handlers are set.
HANDLE StopEvent = nullptr;

extern "C" void OnStopSignal(int Signal) {
  if (Requested == 0) Requested = Signal;
  // The handler runs on a thread of its own (Ctrl+C) or the raising one,
  // where an event may be set.
  if (StopEvent) SetEvent(StopEvent);
  // The C library resets the handler before it calls it.
  std::signal(Signal, OnStopSignal);
}

}  // namespace

void CatchStopSignals() {
  if (Caught) return;
  Caught = true;
  StopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

int StopSignal() { return Requested; }

int StopSignalFd() { return -1; }

void* StopSignalEvent() { return StopEvent; }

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
