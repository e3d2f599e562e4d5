/*
 * Both readers wait for the line to go quiet before asking the drain, so they share the same
 * limits.
 */
#include "bench/drained_port.h"

namespace velquor::bench {

namespace {
constexpr int kQuietMs = 50;
constexpr int kSettleLimitMs = 5000;
}  // namespace

// FBoard is declared before FDrain, so its descriptor exists here.
TDrainedPort::TDrainedPort(bool Keep) : FDrain(FBoard.MasterFd(), Keep) {}

std::uint64_t TDrainedPort::SettledBytes() {
  FDrain.WaitQuiet(kQuietMs, kSettleLimitMs);
  return FDrain.Bytes();
}

std::string TDrainedPort::Take() {
  FDrain.WaitQuiet(kQuietMs, kSettleLimitMs);
  return FDrain.Take();
}

}  // namespace velquor::bench
