/*
 * Drives the mixer's own commands through a link whose constructor connects the port and sets the
 * address, so the recorded bytes are those the commands really send.
 */
#include "bench/bench_link.h"

namespace velquor::bench {

namespace {
constexpr std::uint8_t kPort = 1;
constexpr int kMuteEvery = 8;
constexpr int kCodecsEvery = 40;
constexpr int kPositionSteps = kSliderPositionMax + 1;
}  // namespace

TBenchLink::TBenchLink(bool Keep) : Port(Keep) {
  Connected = ComBase.Connect(kPort);
  Processor.SetAddress(mixer::kProcessorAddress);
}

void SendRound(TFPGAVelquor& Processor, int Position) {
  TMixerState State;
  State.Positions.fill(Position);
  mixer::SendAllCoefficients(Processor, State);
}

std::string BusySession(std::size_t Bytes) {
  TBenchLink link(true);
  TFPGAVelquor& processor = link.Processor;
  processor.InitCodecs();
  mixer::LoadMixerProgram(processor);
  // Each round is kRoundBytes at least; the other frames only add to it.
  const int rounds = static_cast<int>(Bytes / kRoundBytes) + 1;
  // The division rounds down, hence the extra round: 288 bytes asked for give two rounds, 287 give
  // one.
  for (int round = 0; round < rounds; ++round) {
    TMixerState state;
    for (std::size_t fader = 0; fader < state.Positions.size(); ++fader)
      state.Positions[fader] = (round * 37 + static_cast<int>(fader) * 111) % kPositionSteps;
    state.MonitorSource = round % (kMonitorSourceMix + 1);
    mixer::SendAllCoefficients(processor, state);
    // Mute alternates, starting on: true at round 0, false at 8, true at 16.
    if (round % kMuteEvery == 0) processor.SetMute(round / kMuteEvery % 2 == 0);
    // First true at round 39, as the codecs were already set up before round 0.
    if (round % kCodecsEvery == kCodecsEvery - 1) processor.InitCodecs();
  }
  return link.Port.Take();
}

}  // namespace velquor::bench
