/*
 * A reader thread takes bytes from the pseudo-terminal no faster than the pacer allows, stamps
 * their arrival and feeds them to the board model. Callers on another thread set a mark, then ask
 * for the stamps or gains. FLock guards the stamps and the model; the stop flag and byte count are
 * atomics.
 */
#include "bench/paced_board.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "board/read_pacer.h"

namespace velquor::bench {

// FThread is declared last, so the lock, stamps and model exist before Run uses them.
PacedBoard::PacedBoard(int Master) : FMaster(Master), FThread([this] { Run(); }) {}

PacedBoard::~PacedBoard() {
  FStop = true;
  FThread.join();
}

std::optional<Clock::time_point> PacedBoard::FirstByteAfter(Clock::time_point Since) {
  std::lock_guard<std::mutex> lock(FLock);
  if (FLastByte < Since) return std::nullopt;
  return FFirstSince;
}

void PacedBoard::Mark() {
  std::lock_guard<std::mutex> lock(FLock);
  FFirstSince = {};
  FMarked = true;
}

std::array<std::int32_t, 4> PacedBoard::Gains(Clock::time_point& Changed) {
  std::lock_guard<std::mutex> lock(FLock);
  std::array<std::int32_t, 4> gains{};
  for (int i = 0; i < 4; ++i) {
    auto it = FModel.State().Coefficients.find(i);
    gains[i] = it == FModel.State().Coefficients.end() ? 0 : it->second;
  }
  Changed = FChanged;
  return gains;
}

void PacedBoard::Run() {
  TReadPacer pacer;
  char buffer[512];
  while (!FStop) {
    const auto now = Clock::now();
    const std::size_t allowance = pacer.Allowance(now);
    if (allowance == 0) {
      std::this_thread::sleep_for(pacer.UntilNextByte(now));
      continue;
    }
    pollfd fd{FMaster, POLLIN, 0};
    // The 2 ms limit lets the loop see FStop on a silent line.
    if (poll(&fd, 1, 2) <= 0 || !(fd.revents & POLLIN)) continue;
    const ssize_t got = read(FMaster, buffer, std::min(allowance, sizeof buffer));
    if (got <= 0) continue;
    const auto at = Clock::now();
    pacer.Spend(static_cast<std::size_t>(got));
    FBytes += static_cast<std::uint64_t>(got);
    std::lock_guard<std::mutex> lock(FLock);
    if (FMarked) {
      FFirstSince = at;
      FMarked = false;
    }
    FLastByte = at;
    const auto before = FModel.State().Coefficients;
    FModel.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    // Bytes that set a gain to the value it already has leave FChanged alone.
    if (FModel.State().Coefficients != before) FChanged = at;
  }
}

}  // namespace velquor::bench
