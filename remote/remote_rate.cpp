/*
 * Credits the time since the last credit, up to the cap, then spends one message or refuses.
 */
#include "remote/remote_rate.h"

#include <algorithm>

TRemoteRate::TRemoteRate(TClock::time_point Now) : FLeft(kRemoteMessagesPerSecond), FLast(Now) {}

bool TRemoteRate::Take(TClock::time_point Now) {
  const double seconds = std::chrono::duration<double>(Now - FLast).count();
  if (seconds > 0) {
    // 2.5 ms earn one message: 0.0025 * 400.
    FLeft = std::min(kRemoteMessagesPerSecond, FLeft + seconds * kRemoteMessagesPerSecond);
    FLast = Now;
  }
  if (FLeft < 1.0) return false;
  FLeft -= 1.0;
  return true;
}
