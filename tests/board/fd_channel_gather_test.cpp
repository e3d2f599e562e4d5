// A gathering channel reads the first bytes after a quiet spell at once and
// the bytes that follow within its pause in one piece, losing none, on a
// real pseudo-terminal as the live board reads the mixer's.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <unistd.h>

#include "board/fd_channel.h"
#include "board/pty_host.h"

namespace {

constexpr int GatherMs = 300;

// The mixer's side of the host's device, open for writing.
int OpenMixerSide(const TPtyHost& Host) {
  const int Fd = open(Host.DevicePath().c_str(), O_WRONLY | O_NOCTTY);
  EXPECT_GE(Fd, 0);
  return Fd;
}

TEST(FdChannelGatherTest, ReadsTheFirstBytesAtOnceAndWhatFollowsInOnePiece) {
  TPtyHost Host(false);
  QString Error;
  ASSERT_TRUE(Host.Open(Error)) << Error.toStdString();
  Host.Line().SetGathering(GatherMs);
  QSignalSpy Received(&Host.Line(), &TFdChannel::Received);
  const int Mixer = OpenMixerSide(Host);
  ASSERT_GE(Mixer, 0);

  QElapsedTimer Clock;
  Clock.start();
  ASSERT_EQ(write(Mixer, "a", 1), 1);
  ASSERT_TRUE(Received.wait(GatherMs / 2)) << "the first byte after a quiet line waits for nothing";
  EXPECT_EQ(Received.at(0).at(0).toByteArray(), "a");
  ASSERT_EQ(write(Mixer, "b", 1), 1);
  ASSERT_EQ(write(Mixer, "cd", 2), 2);
  ASSERT_TRUE(Received.wait(5 * GatherMs));
  EXPECT_GE(Clock.elapsed(), GatherMs - 20) << "read before the pause ended";
  ASSERT_EQ(Received.size(), 2);
  EXPECT_EQ(Received.at(1).at(0).toByteArray(), "bcd");

  // Quiet again: the next bytes come as soon as they arrive.
  QTest::qWait(2 * GatherMs);
  Clock.restart();
  ASSERT_EQ(write(Mixer, "e", 1), 1);
  ASSERT_TRUE(Received.wait(GatherMs / 2));
  EXPECT_LT(Clock.elapsed(), GatherMs / 2);
  EXPECT_EQ(Received.at(2).at(0).toByteArray(), "e");
  close(Mixer);
}

}  // namespace
