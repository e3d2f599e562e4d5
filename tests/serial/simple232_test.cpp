// The serial port module against real pseudo-terminals: the far end is read
// and written by the test, as a board would. On every system; what the POSIX
// stand-in does to the device itself is in simple232_posix_test.cpp.
#include "serial/simple232.h"

#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "tests/serial/simple232_fixture.h"
#include "tests/support/deadline.h"

using velquor::test::AllByteValues;
using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;
using velquor::test::Simple232Test;
using velquor::test::WaitUntil;

namespace {

constexpr int kArrivalMs = 5000;

// True once at least Count bytes from the far end wait at the port.
bool BytesWaiting(std::int32_t Count) {
  return WaitUntil(
      [&] {
        std::int32_t waiting = 0;
        return ComBytesWaiting(waiting) && waiting >= Count;
      },
      kArrivalMs);
}

// Runs the event loop until every call queued before this one has run (the
// port tells a loss by a queued call).
void RunQueuedCalls() {
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran; }, kArrivalMs));
}

TEST_F(Simple232Test, EveryByteValueReachesTheFarEndUnchangedAndInOrder) {
  TSimple232 port;
  ASSERT_TRUE(port.Open(1, 115200));
  const std::string bytes = AllByteValues() + AllByteValues();
  port.Send(bytes);
  EXPECT_EQ(FBoard.ReadExactly(bytes.size()), bytes);
}

TEST_F(Simple232Test, EveryByteValueFromTheFarEndIsReadUnchanged) {
  TSimple232 port;
  ASSERT_TRUE(port.Open(1, 115200));
  const std::string bytes = AllByteValues();
  ASSERT_TRUE(FBoard.Write(bytes));
  std::string received;
  WaitUntil(
      [&] {
        std::string data;
        if (ComRead(data)) received += data;
        return received.size() >= bytes.size();
      },
      kArrivalMs);
  EXPECT_EQ(received, bytes);
}

TEST_F(Simple232Test, AWriteLongerThanTheStagingBufferArrivesWhole) {
  ASSERT_TRUE(ComOpen(1));
  ComSetBaudRate(115200);
  std::string data;
  for (std::size_t i = 0; i < 3 * ComBufferSize + 17; ++i) data.push_back(static_cast<char>(i * 7));
  std::string received;
  std::thread reader([&] { received = FBoard.ReadExactly(data.size(), 20000); });
  EXPECT_TRUE(ComWrite(data));
  reader.join();
  EXPECT_EQ(received, data);
}

TEST_F(Simple232Test, CallsWithoutAnOpenPortFailAndLeaveTheModuleClosed) {
  std::int32_t count = 99;
  std::string data = "stale";
  EXPECT_FALSE(ComClose());
  EXPECT_FALSE(ComWrite("x"));
  EXPECT_FALSE(ComBytesWaiting(count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(ComRead(data));
  EXPECT_EQ(data, "");
  EXPECT_FALSE(ComSetBaudRate(115200));
  EXPECT_EQ(ComHandle, win32::kInvalidHandle);
}

TEST_F(Simple232Test, ASecondOpenFailsAndKeepsTheFirstHandle) {
  ASSERT_TRUE(ComOpen(1));
  win32::HANDLE first = ComHandle;
  EXPECT_FALSE(ComOpen(1));
  EXPECT_EQ(ComHandle, first);
  TSimple232 port;
  EXPECT_FALSE(port.Open(1, 115200));
  EXPECT_TRUE(port.IsOpen());
}

TEST_F(Simple232Test, ReadWithNothingWaitingFails) {
  ASSERT_TRUE(ComOpen(1));
  std::string data = "stale";
  std::int32_t count = -1;
  EXPECT_TRUE(ComBytesWaiting(count));
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(ComRead(data));
  EXPECT_EQ(data, "");
}

TEST_F(Simple232Test, ThePortCanBeOpenedAgainAfterItWasClosed) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(ComOpen(1)) << "round " << round;
    EXPECT_TRUE(ComClose());
  }
}

TEST_F(Simple232Test, PollHandsAllWaitingBytesToTheHandlerOnce) {
  TSimple232 port;
  ASSERT_TRUE(port.Open(1, 115200));
  std::vector<std::string> calls;
  port.OnReceive = [&](TSimple232* sender, const std::string& data) {
    EXPECT_EQ(sender, &port);
    calls.push_back(data);
  };
  port.PollTimer();
  EXPECT_TRUE(calls.empty()) << "called with empty data";
  ASSERT_TRUE(FBoard.Write("abc\r\n\x1B"));
  ASSERT_TRUE(BytesWaiting(6));
  port.PollTimer();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "abc\r\n\x1B");
}

// However the port came to be open, what arrives is read and handed on while
// the event loop runs, with nobody calling PollTimer.
TEST_F(Simple232Test, BytesThatArriveAreHandedOnByTheEventLoop) {
  const struct {
    const char* Name;
    std::function<bool(TSimple232&)> OpenPort;
  } Cases[] = {
      {"opened by the object", [](TSimple232& Port) { return Port.Open(1, 115200); }},
      {"closed by ComClose and opened by ComOpen",
       [](TSimple232& Port) { return Port.Open(1, 115200) && ComClose() && ComOpen(1) && ComSetBaudRate(115200); }},
      {"opened, closed and opened again", [](TSimple232& Port) { return Port.Open(1, 115200) && Port.Close() &&
                                                                        Port.Open(1, 115200); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TSimple232 port;
    std::string received;
    port.OnReceive = [&](TSimple232*, const std::string& data) { received += data; };
    ASSERT_TRUE(Case.OpenPort(port));
    const std::string bytes = AllByteValues();
    ASSERT_TRUE(FBoard.Write(bytes));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() >= bytes.size(); }, kArrivalMs));
    EXPECT_EQ(received, bytes);
    port.Close();
  }
}

TEST_F(Simple232Test, PollWithoutHandlerReadsAndDrops) {
  TSimple232 port;
  ASSERT_TRUE(port.Open(1, 115200));
  ASSERT_TRUE(FBoard.Write("babble"));
  ASSERT_TRUE(BytesWaiting(6));
  port.PollTimer();
  std::int32_t count = -1;
  EXPECT_TRUE(ComBytesWaiting(count));
  EXPECT_EQ(count, 0);
}

TEST_F(Simple232Test, DestroyClosesThePortForEveryObject) {
  TSimple232 other;
  {
    TSimple232 port;
    ASSERT_TRUE(port.Open(1, 115200));
    EXPECT_TRUE(other.IsOpen());
  }
  EXPECT_FALSE(other.IsOpen());
  EXPECT_EQ(ComHandle, win32::kInvalidHandle);
}

TEST_F(Simple232Test, AFailedSendLosesThePortAndTellsItOnceAfterTheEvent) {
  TSimple232 port;
  ASSERT_TRUE(port.Open(1, 115200));
  std::vector<std::pair<int, unsigned long>> told;
  port.OnLost = [&](TSimple232* sender, std::uint8_t number, unsigned long reason) {
    EXPECT_EQ(sender, &port);
    told.emplace_back(number, reason);
  };
  FBoard.CloseFarEnd();
  port.Send("lost");
  EXPECT_TRUE(told.empty()) << "told from inside the event that hit it";
  EXPECT_FALSE(port.IsOpen()) << "a lost port still counts as open";
  EXPECT_EQ(ComHandle, win32::kInvalidHandle);
  port.Send("dropped");
  RunQueuedCalls();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, 1);
#ifdef _WIN32
  // The driver's own reason, whichever it gives (Wine's is ERROR_NOT_READY).
  EXPECT_NE(told[0].second, 0ul);
#else
  EXPECT_EQ(told[0].second, static_cast<unsigned long>(EIO));
#endif
  port.Send("dropped again");
  RunQueuedCalls();
  EXPECT_EQ(told.size(), 1u);
}

// A board that stops taking bytes: the port's writes fail once no byte has
// moved for the limit, and the port counts as lost with the same reason on
// every system, instead of holding the program for as long as it stalls.
TEST(Simple232StallTest, ADeviceThatStopsTakingBytesIsLostAfterTheLimit) {
  PseudoTerminal board{PseudoTerminal::Stalled{}};
  ScopedPortTable table({board.DevicePath()});
  TSimple232 port;
  ASSERT_TRUE(port.Open(1, 115200));
  std::vector<unsigned long> told;
  port.OnLost = [&](TSimple232*, std::uint8_t, unsigned long reason) { told.push_back(reason); };
  const std::string round(4096, '\x55');
  const auto start = std::chrono::steady_clock::now();
  // The line takes some rounds until it is full; bounded, should it never be.
  for (int sent = 0; port.IsOpen() && sent < 4096; ++sent) port.Send(round);
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(port.IsOpen()) << "the stalled device still takes bytes";
  EXPECT_GE(waited, std::chrono::seconds(platform::kNoProgressSeconds)) << "the port gave up before the limit";
  RunQueuedCalls();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], platform::kErrorNoProgress);
  EXPECT_NE(platform::DescribeLostPort(1, told[0]).find("the device took no bytes for 2 seconds"), std::string::npos)
      << platform::DescribeLostPort(1, told[0]);
}

#ifdef _WIN32
// A read asks only for what waits, and the port never holds it for more.
TEST_F(Simple232Test, AReadOfMoreThanWaitsReturnsAtOnceWithWhatIsThere) {
  ASSERT_TRUE(ComOpen(1));
  ASSERT_TRUE(FBoard.Write("ab"));
  ASSERT_TRUE(BytesWaiting(2));
  char buffer[64];
  win32::DWORD read = 0;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(win32::ReadFile(ComHandle, buffer, sizeof buffer, &read, nullptr), 0);
  EXPECT_EQ(std::string(buffer, read), "ab");
  EXPECT_NE(win32::ReadFile(ComHandle, buffer, sizeof buffer, &read, nullptr), 0);
  EXPECT_EQ(read, 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "a read waited for bytes";
  ComClose();
}
#endif

TEST_F(Simple232Test, ALossIsNotToldOnceThePortObjectIsGone) {
  bool told = false;
  {
    TSimple232 port;
    ASSERT_TRUE(port.Open(1, 115200));
    port.OnLost = [&](TSimple232*, std::uint8_t, unsigned long) { told = true; };
    FBoard.CloseFarEnd();
    port.Send("lost");
  }
  RunQueuedCalls();
  EXPECT_FALSE(told);
}

TEST_F(Simple232Test, ComSetBaudRateWritesASettingsRecordWindowsAccepts) {
  // Windows refuses a record whose XON and XOFF characters are equal.
  ASSERT_TRUE(ComOpen(1));
  ASSERT_TRUE(ComSetBaudRate(115200)) << "reason " << win32::GetLastError();
  win32::DCB dcb{};
  ASSERT_NE(win32::GetCommState(ComHandle, &dcb), 0);
  EXPECT_EQ(dcb.BaudRate, 115200u);
  EXPECT_EQ(dcb.XonChar, 0x11);
  EXPECT_EQ(dcb.XoffChar, 0x13);
  EXPECT_EQ(dcb.fOutX, 0u) << "XON/XOFF would pause our output";
  EXPECT_EQ(dcb.fInX, 0u) << "XON/XOFF would swallow payload bytes";
}

TEST(Simple232ListTest, ListsThePortsThatOpenAndSkipsMissingAndEmptyEntries) {
  PseudoTerminal com1, com4;
  ScopedPortTable table({com1.DevicePath(), "/nonexistent/ttyUSB9", "", com4.DevicePath()});
  EXPECT_EQ(ComListPorts(), "1,4");
  EXPECT_EQ(ComHandle, win32::kInvalidHandle);
}

TEST(Simple232ListTest, ListsNothingWhileAPortIsOpenAndTheOpenPortGoesOn) {
  PseudoTerminal com1, com2;
  ScopedPortTable table({com1.DevicePath(), com2.DevicePath()});
  ASSERT_TRUE(ComOpen(2));
  EXPECT_EQ(ComListPorts(), "");
  EXPECT_TRUE(ComWrite("after"));
  EXPECT_EQ(com2.ReadExactly(5), "after");
  ComClose();
}

// Windows numbers USB adapters COM10 and above, which it opens only by their
// device names ("\\.\COM12").
TEST(Simple232ListTest, APortPastCom9IsListedOpenedAndWritten) {
  PseudoTerminal com3, com12;
  std::vector<std::string> paths(12);
  paths[2] = com3.DevicePath();
  paths[11] = com12.DevicePath();
  ScopedPortTable table(paths);
  EXPECT_EQ(ComListPorts(), "3,12");
  ASSERT_TRUE(ComOpen(12));
  EXPECT_TRUE(ComWrite("twelve"));
  EXPECT_EQ(com12.ReadExactly(6), "twelve");
  ComClose();
}

TEST(Simple232ListTest, ListsNothingWhenNoPortOpens) {
  ScopedPortTable table({"/nonexistent/a", ""});
  EXPECT_EQ(ComListPorts(), "");
}

}  // namespace
