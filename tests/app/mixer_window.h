// What the window tests share: the bytes the board should receive (frames,
// coefficient rounds, the start-up rounds), the label text the user's
// settings should give, and a fixture that starts the real TfrmMain with COM1
// a real pseudo-terminal whose far end the test reads, and a clock the test
// sets (well past the start-up guard once the window is up).
#pragma once

#include <QLabel>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <gtest/gtest.h>

#include "app/mix_demo.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

namespace velquor::test {

// Coefficients of a gain slider at positions 165, 166 (start-up), 167 and
// 1000 or never moved (-60 dB); kOne is a chosen monitor source's selector.
constexpr std::int32_t kAt166 = 16870186;  // 0x01016B2A
constexpr std::int32_t kAt167 = 16730923;
constexpr std::int32_t kAt165 = 17010608;  // 0x01038FB0
constexpr std::int32_t kBottom = 16777;
constexpr std::int32_t kOne = 0x01000000;
// Bytes of one round on the wire: 12 writes of two 12-byte frames.
constexpr std::size_t kRoundBytes = 288;

// The command frame of payload: start marker, escaped payload, end marker.
std::string Frame(const std::string& payload);
// One round of twelve coefficient writes, each a value frame and an index frame.
std::string Round(const std::array<std::int32_t, 12>& values);
// Gains of the six sliders in their round order: ch1..ch4 at 0..3, sum at 9
// and 10, monitor at 11; the monitor selectors 4..8 from source.
std::array<std::int32_t, 12> Values(std::array<std::int32_t, 6> gains, int source = 0);
// The seven start-up rounds.
std::string StartupRounds();
// The label text of pointText ("-6.0 dB") with the decimal separator of the
// user's regional settings; a run under a German locale says which it expects.
std::string ExpectedLabel(const char* pointText);

class MixerWindowTest : public ::testing::Test {
protected:
  // Creates the window, the port dialog answered with OK (or Cancel), shows
  // it and moves the clock well past the start-up guard.
  void StartMixer(bool ok = true);
  void CreateWindow();
  void TearDown() override;
  template <typename T>
  T* Control(const char* name) {
    T* control = FWindow->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  std::string Label(const char* name) { return Control<QLabel>(name)->text().toStdString(); }
  // What reached the board until the line went quiet.
  std::string Wire() { return FBoard.ReadUntilQuiet(60); }

  PseudoTerminal FBoard;
  ScopedPortTable FTable{{FBoard.DevicePath()}};
  std::int64_t FTick = 5000000;
  std::unique_ptr<TfrmMain> FWindow;
};

// Acts on the next modal window as soon as it shows.
void WhenModalShows(std::function<void(QWidget*)> act);

}  // namespace velquor::test
