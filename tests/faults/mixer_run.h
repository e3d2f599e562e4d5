// One run of the real mixer window for a fault test: the port table set to
// the given paths, TfrmMain constructed with its whole start-up (the port
// dialog answered with OK, a message box accepted), shown on the offscreen
// platform, its clock moved far past the start-up guard. The run closes
// the port when it ends, so the next test starts with the module Closed.
// Also holds the byte counts of the start-up stream and of one coefficient
// round, and decodes what the far end received with the virtual board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/mix_demo.h"
#include "board/board_model.h"
#include "tests/support/startup_answerer.h"
#include "tests/support/port_table_env.h"
#include "tests/support/program_run.h"

namespace velquor::faults {

using velquor::test::TStartupAnswers;

// Two codec frames of 585 bytes, the program frame of 180, seven rounds.
constexpr std::size_t kCodecFrameBytes = 585;
constexpr std::size_t kProgramFrameBytes = 180;
constexpr std::size_t kRoundBytes = 288;
constexpr std::size_t kStartupRounds = 7;
constexpr std::size_t kStartupBytes = 2 * kCodecFrameBytes + kProgramFrameBytes + kStartupRounds * kRoundBytes;
// Twelve coefficient writes, each a value frame and an index frame.
constexpr std::uint64_t kRoundFrames = 24;

class TMixerRun {
public:
  explicit TMixerRun(const std::vector<std::string>& PortTable);
  ~TMixerRun();
  TMixerRun(const TMixerRun&) = delete;
  TMixerRun& operator=(const TMixerRun&) = delete;

  // Runs the start-up and shows the window. Returns what the user was shown.
  TStartupAnswers Start();
  TfrmMain& Window() { return *FWindow; }
  // The control named Name, or nullptr.
  template <typename T>
  T* Control(const char* Name) {
    return FWindow ? FWindow->findChild<T*>(Name) : nullptr;
  }
  // Runs the window's message loop (its 20 ms poll included) for Ms.
  static void RunEvents(int Ms);

private:
  velquor::test::ScopedPortTable FTable;
  std::int64_t FTick;
  std::unique_ptr<TfrmMain> FWindow;
};

// What the virtual board holds after receiving Bytes.
TBoardState DecodedByBoard(std::string_view Bytes);

// The start-up report of a velquor_fault_mixer process ("listed", "message",
// "open" and their values), read up to its "ready" line; false when that
// did not come within TimeoutMs for a line.
bool ReadMixerReport(velquor::test::TChildProcess& Mixer, std::map<std::string, std::string>& Report,
                     int TimeoutMs);

}  // namespace velquor::faults
