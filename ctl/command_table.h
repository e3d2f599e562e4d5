// velquor_ctl's commands: each word, its arguments, and the processor
// commands it stands for. Checking a command turns its words into a step that
// sends exactly the frames of those commands through the link's
// TFPGAVelquor, through the mixer's own commands (mixer/mixer_commands.h),
// so a script's bytes are the mixer's bytes. Checking sends nothing.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ctl/command_source.h"
#include "mixer/mixer_state.h"

class TFPGAVelquor;

// What a state command (gain, monitor, mute) sets of the mixer's state, for
// the scenes that the mixer and the board read with this table.
struct TCtlStateChange {
  enum class TKind { Gain, Monitor, Mute };
  TKind Kind = TKind::Gain;
  TMixerOutput Output = TMixerOutput::Ch1;        // Gain: the output
  std::optional<int> Position;                     // Gain: the slider position of "pos P"
  float GainDb = 0.0F;                             // Gain: the dB value it sends (of P too)
  std::int32_t MonitorSource = kMonitorSourceNone; // Monitor: the source, or none for off
  bool Muted = false;                              // Mute: on
};

// A checked command, ready to run.
struct TCtlStep {
  std::string Place;  // where it was written: "command 2", "tune.vq:3"
  std::string Text;   // its words as written, for messages
  // Sends its frames; empty for a command that sends nothing.
  std::function<void(TFPGAVelquor& Processor)> Frames;
  std::chrono::milliseconds Pause{0};  // then waits this long
  // What it sets of the mixer's state; none for codecs, program, init, send and wait.
  std::optional<TCtlStateChange> Sets;
};

// One row of the table, as --help lists it.
struct TCommandInfo {
  const char* Word;
  const char* Arguments;
  const char* Sends;
};
const std::vector<TCommandInfo>& CommandTable();

// The longest pause that `wait` takes, in milliseconds (an hour).
constexpr long kWaitMsMax = 3600000;

// Checks Command against the table. True with Step filled; false with Error
// the reason, naming the place and the word at fault, and Step unchanged.
bool CheckCommand(const TCommandText& Command, TCtlStep& Step, std::string& Error);
