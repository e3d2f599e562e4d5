// The mixer's commands: what the window, velquor_ctl, the benchmarks and MIDI
// send for a gain, a monitor source, a whole state and the program load, as
// calls on the link's TFPGAVelquor. One place for which coefficients carry an
// output (the sum's two), for the order of a coefficient round and for the
// processor's address, so that every caller sends the same bytes.
//
// Nothing here keeps state or reports: each call makes all of its link calls.
// A write that fails on the way is the port's affair (TSimple232 drops the
// bytes while no port is open and reports a lost port once through OnLost);
// the calls after it are still made, so a frame may reach the board in part.
#pragma once

#include <cstdint>
#include <span>

#include "mixer/mixer_state.h"

class TFPGAVelquor;

namespace mixer {

// The device address of the audio processor on the board.
constexpr std::uint8_t kProcessorAddress = 0xF1;

// The coefficients that carry Output's gain: one, the sum's two (always
// written with the same value).
std::span<const std::uint8_t> OutputCoefficients(TMixerOutput Output);
// The dB value that the gain law gives a fader at Position: the level law,
// then 72 * level - 60 rounded to single.
float GainDbOfPosition(int Position);

// Output's gain: the coefficient of GainDb through the gain law (limited to
// -60 .. +12 dB) to each of its coefficients, in index order.
void SetOutputGainDb(TFPGAVelquor& Processor, TMixerOutput Output, float GainDb);
// The five monitor-source selectors (coefficients 4 to 8, in that order):
// 1.0 for Source, 0 for the others; all 0 for kMonitorSourceNone or any
// number that is no source.
void SendMonitorSource(TFPGAVelquor& Processor, std::int32_t Source);
// One round of all twelve coefficients from State, in index order 0 to 11:
// the four channel gains, the five selectors, the sum's two, the monitor
// gain. State's mute is not sent (TFPGAVelquor::SetMute does that).
void SendAllCoefficients(TFPGAVelquor& Processor, const TMixerState& State);
// The mixing program (mixer_program.h) in one program-load frame from its
// start address, nothing else.
void LoadMixerProgram(TFPGAVelquor& Processor);

}  // namespace mixer
