// A board that babbles: bytes arrive as fast as the far end can write them.
// The receive poll reads them and drops them; memory stays flat (heap bytes
// in use, which a kept copy of the bytes would raise, and the resident size,
// both measured before and after the flood); a slider key press in the middle
// of a flood still sends its round.
//
// The pseudo-terminal lets the far end run only as far ahead as the line
// discipline's 4 KiB receive buffer, so its rate is what the reader takes:
// with the window's 20 ms poll that is about 200 KB/s (eighteen times what a
// 115200-baud line can carry), with the poll run back to back it is several
// MB/s. The 10 MB flood therefore runs the port's poll back to back; the
// window's flood is 1 MiB on the window's own timer.
#include <QSlider>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "mixer/gain_law.h"
#include "link/fpga_com_base.h"
#include "serial/simple232.h"
#include "tests/support/far_end.h"
#include "tests/faults/fault_watchdog.h"
#include "tests/faults/mixer_run.h"
#include "tests/support/process_status.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using namespace velquor::faults;
using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;

namespace {

using std::chrono::milliseconds;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kPortFloodBytes = 10 * kMiB;
constexpr std::uint64_t kWindowFloodBytes = 1 * kMiB;
constexpr std::uint64_t kWarmUpBytes = 256 * 1024;
// A copy of the flood kept anywhere would exceed these by far.
constexpr std::size_t kPortHeapGrowthLimit = 1 * kMiB;
constexpr std::size_t kWindowHeapGrowthLimit = 256 * 1024;
#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks (every poll's read buffer) in its
// quarantine, resident, so there the resident size grows by about the flood
// plus shadow; the heap figure above is the exact check.
constexpr long kResidentGrowthLimitKb = 32 * 1024;
#else
constexpr long kResidentGrowthLimitKb = 20 * 1024;
#endif
constexpr milliseconds kFloodLimit{25000};
constexpr int kIdlePollWaitUs = 200;
constexpr int kEventSliceMs = 20;
constexpr int kRoundReadMs = 5000;
// A key pressed and released: a round for the press, another for the release.
constexpr std::size_t kKeyClickBytes = 2 * kRoundBytes;

struct TMemory {
  long ResidentKb = StatusKilobytes("VmRSS");
  std::size_t HeapBytes = LiveHeapBytes();
};

bool NothingWaiting() {
  std::int32_t waiting = -1;
  return ComBytesWaiting(waiting) && waiting == 0;
}

void ExpectFlat(const TMemory& Before, std::size_t HeapLimit, const char* What) {
  const TMemory after;
  const long heapGrowth = static_cast<long>(after.HeapBytes) - static_cast<long>(Before.HeapBytes);
  const long residentGrowth = after.ResidentKb - Before.ResidentKb;
  ::testing::Test::RecordProperty("heap_growth_bytes", std::to_string(heapGrowth));
  ::testing::Test::RecordProperty("resident_growth_kb", std::to_string(residentGrowth));
  std::printf("%s: heap in use grew by %ld bytes, resident size by %ld kB\n", What, heapGrowth, residentGrowth);
  EXPECT_LT(heapGrowth, static_cast<long>(HeapLimit)) << What;
  EXPECT_LT(residentGrowth, kResidentGrowthLimitKb) << What;
}

class FloodTest : public ::testing::Test {
protected:
  void TearDown() override { ComClose(); }
  PseudoTerminal FBoard;
};

// Runs the port's own poll back to back until Flood is over and read.
std::uint64_t PollUntilDrained(TSimple232& Port, const TFarEndFlood& Flood) {
  std::uint64_t received = 0;
  Port.OnReceive = [&received](TSimple232*, const std::string& Data) { received += Data.size(); };
  while (!(Flood.Finished() && received == Flood.Written())) {
    const std::uint64_t before = received;
    Port.PollTimer();
    if (received == before) std::this_thread::sleep_for(std::chrono::microseconds(kIdlePollWaitUs));
  }
  Port.OnReceive = nullptr;
  return received;
}

TEST_F(FloodTest, TenMegabytesAreReadAndDroppedWithFlatMemory) {
  ScopedPortTable table({FBoard.DevicePath()});
  TSimple232 port;
  ASSERT_TRUE(port.Open(1, DefaultBaudRate));
  TWatchdog watchdog(kFloodLimit, "a 10 MB flood through the port's poll");
  {
    TFarEndFlood warmUp(FBoard.MasterFd(), kWarmUpBytes);
    PollUntilDrained(port, warmUp);
  }
  const TMemory before;
  TFarEndFlood flood(FBoard.MasterFd(), kPortFloodBytes);
  EXPECT_EQ(PollUntilDrained(port, flood), kPortFloodBytes);
  EXPECT_EQ(flood.Written(), kPortFloodBytes);
  EXPECT_TRUE(NothingWaiting());
  ExpectFlat(before, kPortHeapGrowthLimit, "10 MB through the poll");
  flood.Stop();
  port.Send("after the flood");
  EXPECT_EQ(FBoard.ReadExactly(15), "after the flood");
}

TEST_F(FloodTest, TheWindowDropsAFloodAndAKeyPressStillSendsItsRounds) {
  TMixerRun session({FBoard.DevicePath()});
  session.Start();
  ASSERT_EQ(FBoard.ReadExactly(kStartupBytes).size(), kStartupBytes);
  auto* slider = session.Control<QSlider>("tbCh1");
  slider->setFocus();
  TWatchdog watchdog(kFloodLimit, "a flood while the window runs");

  // Once through everything the test does, so that what Qt sets up on first
  // use is in the baseline.
  {
    TFarEndFlood warmUp(FBoard.MasterFd(), kWarmUpBytes);
    QTest::keyClick(slider, Qt::Key_Down);
    FBoard.ReadExactly(kKeyClickBytes, kRoundReadMs);
    while (!(warmUp.Finished() && NothingWaiting())) TMixerRun::RunEvents(kEventSliceMs);
  }
  const TMemory before;
  TFarEndFlood flood(FBoard.MasterFd(), kWindowFloodBytes);
  bool pressed = false;
  std::string round;
  while (!(flood.Finished() && NothingWaiting())) {
    TMixerRun::RunEvents(kEventSliceMs);
    if (!pressed && flood.Written() >= kWindowFloodBytes / 2) {
      pressed = true;
      QTest::keyClick(slider, Qt::Key_Down);
      round = FBoard.ReadExactly(kKeyClickBytes, kRoundReadMs);
    }
  }
  EXPECT_EQ(flood.Written(), kWindowFloodBytes);
  ExpectFlat(before, kWindowHeapGrowthLimit, "1 MiB through the window's poll");

  ASSERT_TRUE(pressed);
  const TBoardState board = DecodedByBoard(round);
  EXPECT_EQ(board.CommandFrames, 2 * kRoundFrames);
  EXPECT_EQ(board.ErrorCount, 0u);
  EXPECT_EQ(slider->value(), 168);
  EXPECT_EQ(board.Coefficients.at(0), CoefficientOfGainDb(GainDbOfLevel(LevelOfPosition(168))));
}

}  // namespace
