// Holds reading down to the rate of the real serial line: 115200 baud with
// 8N1 framing carries ten bit times per byte, 11,520 bytes a second. A token
// bucket: credit grows with the time passed, up to a small burst, and every
// byte read spends one. Plain C++ over std::chrono::steady_clock.
#pragma once

#include <chrono>
#include <cstddef>

class TReadPacer {
public:
  using TClock = std::chrono::steady_clock;
  static constexpr double BytesPerSecond = 11520.0;
  // A 20 ms poll of the mixer's port at the line's rate.
  static constexpr std::size_t DefaultBurst = 256;

  explicit TReadPacer(std::size_t Burst = DefaultBurst, TClock::time_point Now = TClock::now());

  // Bytes that may be read at Now (0 up to the burst).
  std::size_t Allowance(TClock::time_point Now);
  // Spends Bytes of the credit (no more than the allowance just given).
  void Spend(std::size_t Bytes);
  // Time from Now until one byte may be read (zero when one may already).
  TClock::duration UntilNextByte(TClock::time_point Now);

private:
  void Refill(TClock::time_point Now);

  double FBurst;
  double FCredit;
  TClock::time_point FLast;
};
