/*
 * Turns outputs, fader positions and monitor sources into coefficient writes on the link object
 * that the caller passes in. A single gain and a full round share one path: the output selects its
 * coefficient indexes, and the gain law turns dB into the integer written to each. The program
 * load uses the same link object but no coefficient table.
 */
#include "mixer/mixer_commands.h"

#include <array>

#include "link/fpga_velquor.h"
#include "mixer/coefficient_map.h"
#include "mixer/gain_law.h"
#include "mixer/mixer_program.h"

namespace mixer {

namespace {

// These arrays have static storage, so the spans that OutputCoefficients returns over them stay
// valid after the call.
constexpr std::array<std::uint8_t, 1> kCh1Coefficients = {kCoefCh1Gain};
constexpr std::array<std::uint8_t, 1> kCh2Coefficients = {kCoefCh2Gain};
constexpr std::array<std::uint8_t, 1> kCh3Coefficients = {kCoefCh3Gain};
constexpr std::array<std::uint8_t, 1> kCh4Coefficients = {kCoefCh4Gain};
constexpr std::array<std::uint8_t, 2> kSumCoefficients = {kCoefSumGain, kCoefSumGain2};
constexpr std::array<std::uint8_t, 1> kMonCoefficients = {kCoefMonitorGain};

// The selectors in the order a round writes them, and the source each stands for.
struct TSelector {
  std::uint8_t Coefficient;
  std::int32_t Source;
};
constexpr TSelector kSelectors[] = {{kCoefMonitorCh1, kMonitorSourceCh1},
                                    {kCoefMonitorCh2, kMonitorSourceCh2},
                                    {kCoefMonitorCh3, kMonitorSourceCh3},
                                    {kCoefMonitorCh4, kMonitorSourceCh4},
                                    {kCoefMonitorMix, kMonitorSourceMix}};

// The coefficient of GainDb through the gain law to coefficient Index.
void SetGainDb(TFPGAVelquor& Processor, std::uint8_t Index, float GainDb) {
  // The gain law limits GainDb first: +20 dB writes the same coefficient as +12 dB, a NaN the same
  // as -60 dB.
  Processor.WriteCoefficient(Index, CoefficientOfGainDb(GainDb));
}

// 1.0 (kCoefficientOne) to coefficient Index when Selected, else 0.
void SetMonitorSource(TFPGAVelquor& Processor, std::uint8_t Index, bool Selected) {
  Processor.WriteCoefficient(Index, Selected ? kCoefficientOne : kCoefficientOff);
}

}  // namespace

std::span<const std::uint8_t> OutputCoefficients(TMixerOutput Output) {
  switch (Output) {
    case TMixerOutput::Ch1: return kCh1Coefficients;
    case TMixerOutput::Ch2: return kCh2Coefficients;
    case TMixerOutput::Ch3: return kCh3Coefficients;
    case TMixerOutput::Ch4: return kCh4Coefficients;
    case TMixerOutput::Sum: return kSumCoefficients;
    case TMixerOutput::Mon: return kMonCoefficients;
  }
  // Reached only by a value outside the enumerators; SetOutputGainDb then writes nothing.
  return {};
}

// Position 500 gives level 0.5, so 72 * 0.5 - 60 = -24 dB.
float GainDbOfPosition(int Position) { return GainDbOfLevel(LevelOfPosition(Position)); }

void SetOutputGainDb(TFPGAVelquor& Processor, TMixerOutput Output, float GainDb) {
  for (std::uint8_t Index : OutputCoefficients(Output)) SetGainDb(Processor, Index, GainDb);
}

void SendMonitorSource(TFPGAVelquor& Processor, std::int32_t Source) {
  // Writes the unchosen selectors too, so that the source selected before is switched off.
  for (const TSelector& Selector : kSelectors)
    SetMonitorSource(Processor, Selector.Coefficient, Selector.Source == Source);
}

void SendAllCoefficients(TFPGAVelquor& Processor, const TMixerState& State) {
  const auto GainDb = [&State](TMixerOutput Output) { return GainDbOfPosition(State.Position(Output)); };
  SetOutputGainDb(Processor, TMixerOutput::Ch1, GainDb(TMixerOutput::Ch1));
  SetOutputGainDb(Processor, TMixerOutput::Ch2, GainDb(TMixerOutput::Ch2));
  SetOutputGainDb(Processor, TMixerOutput::Ch3, GainDb(TMixerOutput::Ch3));
  SetOutputGainDb(Processor, TMixerOutput::Ch4, GainDb(TMixerOutput::Ch4));
  // Stands between the channels and the sum to keep the round in index order.
  SendMonitorSource(Processor, State.MonitorSource);
  SetOutputGainDb(Processor, TMixerOutput::Sum, GainDb(TMixerOutput::Sum));
  SetOutputGainDb(Processor, TMixerOutput::Mon, GainDb(TMixerOutput::Mon));
}

void LoadMixerProgram(TFPGAVelquor& Processor) {
  Processor.BeginProgram(MixerProgramStart);
  // Words carry no address of their own, so they must follow BeginProgram in array order.
  for (std::uint32_t Word : MixerProgramImage) Processor.ProgramWord(Word);
  Processor.EndProgram();
}

}  // namespace mixer
