#include "bench/bench_link.h"

#include "app/coefficient_map.h"
#include "app/gain_law.h"
#include "app/mixer_program.h"

namespace velquor::bench {

namespace {
constexpr std::uint8_t kProcessorAddress = 0xF1;
constexpr std::uint8_t kPort = 1;
}  // namespace

TBenchLink::TBenchLink(bool Keep) : Port(Keep) {
  Connected = ComBase.Connect(kPort);
  Processor.SetAddress(kProcessorAddress);
}

void SendRound(TFPGAVelquor& Processor, int Position) {
  const std::int32_t gain = CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(Position)));
  for (int index = 0; index < kCoefficientCount; ++index) {
    const bool selector = index >= kCoefMonitorCh1 && index <= kCoefMonitorMix;
    Processor.WriteCoefficient(index, selector ? kCoefficientOff : gain);
  }
}

void SendProgram(TFPGAVelquor& Processor) {
  Processor.BeginProgram(MixerProgramStart);
  for (std::uint32_t word : MixerProgramImage) Processor.ProgramWord(word);
  Processor.EndProgram();
}

}  // namespace velquor::bench
