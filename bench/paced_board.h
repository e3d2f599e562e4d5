// The far end of the mixer's line in the benchmarks: a thread reads the
// pseudo-terminal at the line's rate (115200 baud, 11,520 bytes a second, as
// a real board's UART takes them) and the virtual board's model decodes every
// byte, noting when the first byte after a mark arrived and when the gains
// last changed. For the MIDI and the OSC benchmarks.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "board/board_model.h"

namespace velquor::bench {

using Clock = std::chrono::steady_clock;

class PacedBoard {
public:
  explicit PacedBoard(int Master);
  ~PacedBoard();
  // When the first byte after the last Mark arrived, once one has since Since.
  std::optional<Clock::time_point> FirstByteAfter(Clock::time_point Since);
  void Mark();
  std::uint64_t Bytes() const { return FBytes; }
  // The coefficient of each of the first four gains as the board holds it,
  // and when any of the coefficients last changed.
  std::array<std::int32_t, 4> Gains(Clock::time_point& Changed);

private:
  void Run();

  int FMaster;
  std::atomic<bool> FStop{false};
  std::atomic<std::uint64_t> FBytes{0};
  std::mutex FLock;
  bool FMarked = false;
  Clock::time_point FFirstSince{};
  Clock::time_point FLastByte{};
  Clock::time_point FChanged{};
  TBoardModel FModel;
  std::thread FThread;
};

}  // namespace velquor::bench
