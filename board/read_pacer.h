// Holds reading down to the rate of the real serial line: 115200 baud with
// 8N1 framing carries ten bit times per byte, 11,520 bytes a second. A token
// bucket: credit grows with the time passed and every byte read spends one.
// An idle line leaves at most one byte of credit (the byte that has just
// arrived), so that reading starts at the line's pace, never in a burst;
// while a reader is held back with bytes waiting (it asked UntilNextByte),
// the line goes on delivering, and the credit of that wait is whole. So the
// bytes read from any idle moment on are never more than the line carried
// since, plus one. Plain C++ over std::chrono::steady_clock.
#pragma once

#include <chrono>
#include <cstddef>

class TReadPacer {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr double BytesPerSecond = 11520.0;
  // One byte of credit: what an idle line holds for its reader.
  static constexpr std::size_t DefaultBurst = 1;

  explicit TReadPacer(std::size_t Burst = DefaultBurst, TClock::time_point Now = TClock::now());

  // Bytes that may be read at Now (0 up to the burst).
  std::size_t Allowance(TClock::time_point Now);
  // Spends Bytes of the credit (no more than the allowance just given).
  void Spend(std::size_t Bytes);
  // Time from Now until one byte may be read (zero when one may already);
  // a reader that waits for it counts as held back until it next asks.
  TClock::duration UntilNextByte(TClock::time_point Now);

private:
  void Refill(TClock::time_point Now);

  double FBurst;
  double FCredit;
  TClock::time_point FLast;
  bool FHeldBack = false;  // the reader waits for credit with bytes waiting
};
