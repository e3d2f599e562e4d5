// The Velquor audio processor's commands: mute, coefficient write, program
// load and the codec set-up sent at start-up. Every payload starts with the
// device address; all values go out least significant byte first.
//
// No call reports: each makes all of its port writes through TFPGACOMBase.
// When one of them fails, the rest of that command (the rest of a frame, the
// index frame after a value frame, the words of a program) is dropped with
// everything after it, the board may hold the command in part, and
// TFPGACOMBase::WriteFailed() tells the caller (fpga_com_base.h).
#pragma once

#include <cstdint>

#include "link/fpga_com_base.h"

class TFPGAVelquor : public TFPGADevice {
public:
  using TFPGADevice::TFPGADevice;

  // Codec 0's set-up sequence, then codec 1's, one codec frame each.
  void InitCodecs();
  // One frame: A, 02, 00, 01 to mute or 00 to unmute.
  void SetMute(bool Muted);
  // Two frames: the value (A, 00, 20, 00, V0..V3), then the index
  // (A, 00, 20, 20, low byte of Index, 01, 00, 00).
  void WriteCoefficient(int Index, std::int32_t Value);
  // Opens a program-load frame: A, 00, SH, SL. Left open for ProgramWord.
  void BeginProgram(std::uint16_t StartAddress);
  // Four escaped bytes of Value inside the open frame.
  void ProgramWord(std::uint32_t Value);
  void EndProgram();
};
