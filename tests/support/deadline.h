// Waiting up to a deadline, for the test support's reads of a far end and
// for the tests that wait for something to happen (bytes to arrive, a
// queued call to run) instead of sleeping for a guess.
#pragma once

#include <chrono>
#include <thread>

namespace velquor::test {

using DeadlineClock = std::chrono::steady_clock;

// Milliseconds from now until deadline; 0 once it has passed.
inline int MillisecondsLeft(DeadlineClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - DeadlineClock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Asks done() until it is true (true) or timeoutMs have passed (false,
// after one last ask), a millisecond apart; runs no event loop.
template <typename Condition>
bool WaitUntil(Condition done, int timeoutMs) {
  const auto deadline = DeadlineClock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (DeadlineClock::now() >= deadline) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace velquor::test
