// The latest bytes that a live board received, with the time each read
// came, so that the hex view, the frame log and the waveform export can show
// what stood around a frame or an error after it was decoded. Holds at most
// Capacity bytes: older ones are forgotten, and Begin() moves on. Plain C++.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "board/stream_bytes.h"

class TStreamHistory : public TStreamBytes {
public:
  static constexpr std::size_t DefaultCapacity = std::size_t{8} << 20;

  explicit TStreamHistory(std::size_t Capacity = DefaultCapacity);
  // Bytes read at TimeNs (ns since the board started) follow the stream.
  void Append(std::string_view Bytes, double TimeNs);

  std::uint64_t Begin() const override { return FEnd - FKept; }
  std::uint64_t End() const override { return FEnd; }
  std::string Read(std::uint64_t Offset, std::size_t Count) const override;
  double TimeNs(std::uint64_t Offset) const override { return FTiming.TimeNs(Offset); }

private:
  // Capacity bytes, offset o at o % Capacity; left uninitialised, so that
  // the system gives it pages only as bytes come.
  std::unique_ptr<char[]> FRing;
  std::size_t FCapacity;
  std::uint64_t FEnd = 0;    // bytes appended in all
  std::size_t FKept = 0;     // of them still held, the latest
  TByteTiming FTiming;
};
