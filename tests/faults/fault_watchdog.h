// A deadline for a step that could hang: a blocking port write to a device
// that went away, or an event loop fed by a flood. When the step has not
// ended (the object destroyed) within its limit, the process says which step
// hung and exits at once with a failure code, so a hang fails the test run
// instead of holding it up. Relies on a thread of its own; nothing else.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace velquor::faults {

class TWatchdog {
public:
  // The exit code of a process whose step hung.
  static constexpr int HungExitCode = 86;

  // Starts the clock for the step What.
  TWatchdog(std::chrono::milliseconds Limit, std::string What);
  // The step ended: the clock stops.
  ~TWatchdog();
  TWatchdog(const TWatchdog&) = delete;
  TWatchdog& operator=(const TWatchdog&) = delete;

private:
  std::mutex FMutex;
  std::condition_variable FEnded;
  bool FDone = false;
  std::thread FThread;
};

}  // namespace velquor::faults
