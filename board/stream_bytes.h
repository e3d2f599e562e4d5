// The bytes of the mixer's stream behind the views that show them (the hex
// view, the frame log's bytes, the waveform export): a window of offsets
// [Begin, End) that can be read again, and when each byte came. A live board
// keeps the latest bytes (stream_history.h); a capture is read from its file
// (capture_bytes.h). Times are in nanoseconds from the stream's start: a byte
// takes ten bit times of 115200 baud (8N1) on the line, and where no time was
// seen (a capture carries none) each byte follows the one before at that
// rate. Plain C++.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One byte's time on the line at 115200 baud, 8N1: a start bit, eight data
// bits and a stop bit.
inline constexpr double LineBitNs = 1e9 / 115200.0;
inline constexpr int LineBitsPerByte = 10;
inline constexpr double LineByteNs = LineBitNs * LineBitsPerByte;

class TStreamBytes {
public:
  virtual ~TStreamBytes() = default;
  // The first offset that can be read, and the offset after the last.
  virtual std::uint64_t Begin() const = 0;
  virtual std::uint64_t End() const = 0;
  // Up to Count bytes from Offset, fewer where [Begin, End) ends; empty
  // outside it, or when the bytes cannot be read.
  virtual std::string Read(std::uint64_t Offset, std::size_t Count) const = 0;
  // When the byte at Offset began on the line, in ns from the stream's start.
  virtual double TimeNs(std::uint64_t Offset) const = 0;
};

// When bytes came: the time at which the byte at each of some offsets
// began; the bytes between follow at the line's rate. With no anchor the
// whole stream follows at that rate from time 0.
class TByteTiming {
public:
  // The bytes from Offset on came at TimeNs; a byte cannot begin before the
  // one before it has ended, so an earlier time is moved up to that.
  // Offsets only grow.
  void Anchor(std::uint64_t Offset, double TimeNs);
  // Forgets the anchors that only offsets before Offset need.
  void ForgetBefore(std::uint64_t Offset);
  double TimeNs(std::uint64_t Offset) const;
  std::size_t AnchorCount() const { return FAnchors.size(); }

private:
  struct TAnchor {
    std::uint64_t Offset;
    double TimeNs;
  };
  std::vector<TAnchor> FAnchors;
  std::size_t FFirst = 0;  // anchors before it are forgotten, removed in bulk
};
