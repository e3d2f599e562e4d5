/*
 * Connects and addresses the link once, on construction, so a round needs only a position.
 */
#include "bench/bench_link.h"

namespace velquor::bench {

namespace {
constexpr std::uint8_t kPort = 1;
}  // namespace

TBenchLink::TBenchLink(bool Keep) : Port(Keep) {
  // Port, declared before ComBase, is already built here.
  Connected = ComBase.Connect(kPort);
  Processor.SetAddress(mixer::kProcessorAddress);
}

void SendRound(TFPGAVelquor& Processor, int Position) {
  TMixerState State;
  State.Positions.fill(Position);
  mixer::SendAllCoefficients(Processor, State);
}

}  // namespace velquor::bench
