// Waiting up to a deadline, for the test support's reads of a far end.
#pragma once

#include <chrono>

namespace velquor::test {

using DeadlineClock = std::chrono::steady_clock;

// Milliseconds from now until deadline; 0 once it has passed.
inline int MillisecondsLeft(DeadlineClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - DeadlineClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace velquor::test
