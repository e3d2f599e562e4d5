// How busy the mixer's line is: frames and bytes per second over the last
// second, and the bytes' share of what 115200 baud 8N1 carries (11,520 bytes
// a second). The caller samples its running totals with a millisecond clock;
// samples older than a second are dropped, so it keeps a second's worth.
// Plain C++.
#pragma once

#include <cstdint>
#include <deque>

class TLineRate {
public:
  // What 115200 baud with 8 data bits, no parity and one stop bit carries.
  static constexpr double LineBytesPerSecond = 11520.0;
  static constexpr std::int64_t WindowMs = 1000;

  // The running totals at Ms (never earlier than the previous sample's).
  void Sample(std::int64_t Ms, std::uint64_t Frames, std::uint64_t Bytes);
  // Forgets what came before (the totals were reset).
  void Reset() { FSamples.clear(); }
  // Over the last second up to the latest sample; 0 before two samples.
  double FramesPerSecond() const;
  double BytesPerSecond() const;
  // BytesPerSecond as a percentage of LineBytesPerSecond.
  double LineUsePercent() const { return BytesPerSecond() / LineBytesPerSecond * 100.0; }

private:
  struct TSample {
    std::int64_t Ms;
    std::uint64_t Frames;
    std::uint64_t Bytes;
  };
  // Per second from the oldest kept sample (the newest one at least a second
  // old) to the newest.
  double PerSecond(std::uint64_t TSample::*Field) const;
  std::deque<TSample> FSamples;
};
