// The wait for the port's next byte on Windows (platform::StartReadableWait),
// against a real pseudo-terminal under Wine: its event, the byte it keeps,
// and writes and reads beside it.
#include <QTest>
#include <QWinEventNotifier>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

#include "platform/win32_serial.h"
#include "tests/serial/simple232_fixture.h"

using velquor::test::Simple232Test;

namespace {

constexpr int kArrivalMs = 5000;

// True once event is set within ms milliseconds, as the event loop sees it.
bool IsSet(win32::HANDLE event, int ms) {
  QWinEventNotifier notifier(event);
  bool set = false;
  QObject::connect(&notifier, &QWinEventNotifier::activated, [&] { set = true; });
  return QTest::qWaitFor([&] { return set; }, ms);
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

TEST_F(Simple232Test, TheWaitEndsWithTheNextByteWhichIsCountedAndReadFirst) {
  ASSERT_TRUE(ComOpen(1));
  ASSERT_TRUE(ComSetBaudRate(115200));
  win32::HANDLE event = platform::StartReadableWait(ComHandle);
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(IsSet(event, 200)) << "the wait ended with nothing on the line";
  EXPECT_EQ(platform::StartReadableWait(ComHandle), event) << "a second wait beside the first";
  // A write goes out while the wait runs.
  EXPECT_TRUE(ComWrite("out"));
  EXPECT_EQ(FBoard.ReadExactly(3), "out");
  ASSERT_TRUE(FBoard.Write("abc"));
  ASSERT_TRUE(IsSet(event, kArrivalMs)) << "the wait did not end when bytes came";
  std::int32_t waiting = 0;
  for (int look = 0; look < 500 && ComBytesWaiting(waiting) && waiting < 3; ++look) Pause();
  EXPECT_EQ(waiting, 3) << "the byte that ended the wait is not counted";
  char buffer[64];
  win32::DWORD read = 0;
  ASSERT_NE(win32::ReadFile(ComHandle, buffer, sizeof buffer, &read, nullptr), 0);
  EXPECT_EQ(std::string(buffer, read), "abc");
  // The next wait starts afresh and ends with the next byte.
  ASSERT_EQ(platform::StartReadableWait(ComHandle), event);
  EXPECT_FALSE(IsSet(event, 200));
  ASSERT_TRUE(FBoard.Write("d"));
  ASSERT_TRUE(IsSet(event, kArrivalMs));
  std::string data;
  EXPECT_TRUE(ComRead(data));
  EXPECT_EQ(data, "d");
}

// A read while the wait runs ends it first, taking what came, so no byte is
// lost or read out of its order; nothing waiting reads nothing at once.
TEST_F(Simple232Test, AReadBesideTheWaitKeepsTheStreamInOrder) {
  ASSERT_TRUE(ComOpen(1));
  ASSERT_TRUE(ComSetBaudRate(115200));
  ASSERT_NE(platform::StartReadableWait(ComHandle), nullptr);
  char buffer[64];
  win32::DWORD read = 99;
  EXPECT_NE(win32::ReadFile(ComHandle, buffer, sizeof buffer, &read, nullptr), 0);
  EXPECT_EQ(read, 0u);
  const std::string bytes = velquor::test::AllByteValues();
  std::string received;
  for (int round = 0; round < 4; ++round) {
    ASSERT_NE(platform::StartReadableWait(ComHandle), nullptr);
    ASSERT_TRUE(FBoard.Write(bytes.substr(round * 64, 64)));
    for (int look = 0; look < 500 && received.size() < (round + 1) * 64u; ++look) {
      std::string data;
      if (ComRead(data)) received += data;
      Pause();
    }
  }
  EXPECT_EQ(received, bytes);
}

// A line that hangs up ends the wait, and no wait starts again: the port is
// then looked at instead of a wait that would end at once every time.
TEST_F(Simple232Test, AHungUpLineEndsTheWaitAndStartsNoOther) {
  ASSERT_TRUE(ComOpen(1));
  ASSERT_TRUE(ComSetBaudRate(115200));
  win32::HANDLE event = platform::StartReadableWait(ComHandle);
  ASSERT_NE(event, nullptr);
  FBoard.CloseFarEnd();
  ASSERT_TRUE(IsSet(event, kArrivalMs)) << "the wait went on after the line hung up";
  EXPECT_EQ(platform::StartReadableWait(ComHandle), nullptr);
}

}  // namespace
