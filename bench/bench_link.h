// The processor link of the benchmarks: TFPGACOMBase connected to a drained
// pseudo-terminal as COM1 and TFPGAVelquor addressed as the mixer addresses
// it, plus the round the mixer sends most. The program load and the
// address are the mixer's own (mixer/mixer_commands.h).
#pragma once

#include <cstddef>
#include <string>

#include "bench/drained_port.h"
#include "link/fpga_com_base.h"
#include "link/fpga_velquor.h"
#include "mixer/mixer_commands.h"

namespace velquor::bench {

// Bytes on the wire: one round, and the whole start-up stream (two codec
// frames of 585 bytes, the program frame of 180, seven rounds).
constexpr std::uint64_t kRoundBytes = 288;
constexpr int kStartupRounds = 7;
constexpr std::uint64_t kStartupBytes = 2 * 585 + 180 + kStartupRounds * kRoundBytes;

struct TBenchLink {
  // Keep decides whether the far end keeps the bytes (Port.Take) or counts them.
  explicit TBenchLink(bool Keep = false);

  TDrainedPort Port;
  TFPGACOMBase ComBase;
  TFPGAVelquor Processor{&ComBase};
  bool Connected = false;  // COM1 opened
};

// The twelve coefficient writes of a round, every gain at the level of slider
// Position and no monitor source chosen.
void SendRound(TFPGAVelquor& Processor, int Position);

// At least Bytes of what a mixer in use sends, as the board receives it: the
// codec frames and the program, then rounds in which every fader stands
// somewhere else and the monitor source moves on, mute turned on or off every
// eighth round and the codecs set up again every fortieth. Every frame valid.
std::string BusySession(std::size_t Bytes);

}  // namespace velquor::bench
