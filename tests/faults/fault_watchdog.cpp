/*
 * The constructor starts a thread that waits on the condition variable for at most the limit, and
 * the destructor sets the flag, wakes it and joins.
 */
#include "tests/faults/fault_watchdog.h"

#include <cstdio>
#include <unistd.h>

namespace velquor::faults {

TWatchdog::TWatchdog(std::chrono::milliseconds Limit, std::string What)
    : FThread([this, Limit, What = std::move(What)] {
        std::unique_lock lock(FMutex);
        if (FEnded.wait_for(lock, Limit, [this] { return FDone; })) return;
        std::fprintf(stderr, "watchdog: '%s' did not end within %lld ms\n", What.c_str(),
                     static_cast<long long>(Limit.count()));
        std::fflush(stderr);
        // Unlike exit, this runs no static destructors, which could block too.
        _exit(HungExitCode);
      }) {}

TWatchdog::~TWatchdog() {
  {
    std::lock_guard lock(FMutex);
    FDone = true;
  }
  FEnded.notify_one();
  FThread.join();
}

}  // namespace velquor::faults
