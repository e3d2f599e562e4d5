// How many messages a page may send: a bucket of kRemoteMessagesPerSecond
// that refills at that rate, so a burst of that many passes and a steady
// flood beyond it does not. The server closes a client that empties it.
#pragma once

#include <chrono>

constexpr double kRemoteMessagesPerSecond = 400.0;

class TRemoteRate {
public:
  using TClock = std::chrono::steady_clock;

  explicit TRemoteRate(TClock::time_point Now = TClock::now());
  // One message at Now: true when the bucket had one left.
  bool Take(TClock::time_point Now = TClock::now());

private:
  double FLeft;
  TClock::time_point FLast;
};
