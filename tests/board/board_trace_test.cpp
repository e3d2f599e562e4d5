// The live board's trace when its reader is slow: the board keeps reading
// the line and answers a stop however long the reader stalls, drops what it
// cannot keep, and counts it, in the trace and at its end.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/board/board_process.h"

using namespace velquor::test;

namespace {

// The frames of `mute on` and `mute off` at the mixer's address.
const QByteArray kMuteOn("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8);
const QByteArray kMuteOff("\x1B\x00\xF1\x02\x00\x00\x1B\x01", 8);
// Far more trace than a pipe and the board's buffer hold.
constexpr int kFloodFrames = 80000;

// Reads what Fd has now, without waiting for more.
QByteArray ReadAvailable(int Fd) {
  QByteArray Text;
  char Buffer[65536];
  for (ssize_t Got; (Got = read(Fd, Buffer, sizeof Buffer)) > 0;) Text.append(Buffer, Got);
  return Text;
}

// Writes Bytes to the non-blocking Fd, waiting for room up to the deadline.
bool WriteAll(int Fd, const QByteArray& Bytes, const QDeadlineTimer& Deadline) {
  for (qsizetype At = 0; At < Bytes.size();) {
    const ssize_t Wrote = write(Fd, Bytes.constData() + At, static_cast<std::size_t>(Bytes.size() - At));
    if (Wrote > 0) {
      At += Wrote;
      continue;
    }
    if (Deadline.hasExpired()) return false;
    pollfd Ready{Fd, POLLOUT, 0};
    poll(&Ready, 1, 50);
  }
  return true;
}

TEST(SlowTraceReader, TheBoardKeepsReadingTheLineAndCountsTheTraceLinesItDrops) {
  QTemporaryDir Dir;
  const QByteArray Fifo = Dir.filePath("trace").toLocal8Bit();
  ASSERT_EQ(mkfifo(Fifo.constData(), 0600), 0);
  const int Reader = open(Fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(Reader, 0);
  QProcess Board;
  Board.setStandardOutputFile(QString::fromLocal8Bit(Fifo));
  ASSERT_TRUE(StartBoard(Board, {"--trace"}));
  QByteArray Seen;
  QDeadlineTimer Started(10000);
  while (!Seen.contains('\n') && !Started.hasExpired()) {
    pollfd Ready{Reader, POLLIN, 0};
    poll(&Ready, 1, 50);
    Seen += ReadAvailable(Reader);
  }
  ASSERT_TRUE(Seen.contains('\n')) << Board.readAllStandardError().toStdString();
  const QByteArray Device = Seen.left(Seen.indexOf('\n'));
  Seen.remove(0, Device.size() + 1);
  const int Mixer = open(Device.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(Mixer, 0);

  // The reader stalls: the line must still be read at its pace and beyond.
  EXPECT_TRUE(WriteAll(Mixer, kMuteOn.repeated(kFloodFrames), QDeadlineTimer(30000)))
      << "the board stopped reading the line while its trace was not read";

  // The reader reads again: the trace goes on, saying how much it dropped.
  QDeadlineTimer Deadline(30000);
  while (!Seen.contains("mute off") && !Deadline.hasExpired()) {
    ASSERT_TRUE(WriteAll(Mixer, kMuteOff, Deadline));
    pollfd Ready{Reader, POLLIN, 0};
    poll(&Ready, 1, 50);
    Seen += ReadAvailable(Reader);
  }
  ASSERT_TRUE(Seen.contains("mute off"));
  const QByteArray BeforeOff = Seen.left(Seen.indexOf("mute off"));
  const qsizetype Received = BeforeOff.count("mute on\n");
  qint64 NotedDropped = 0;
  const QRegularExpression Note("\ndropped (\\d+) trace lines: standard output was not read fast enough\n");
  for (const auto& Match : Note.globalMatch(QString::fromLatin1(Seen))) NotedDropped += Match.captured(1).toLongLong();
  EXPECT_GT(NotedDropped, 0) << "no note of the dropped lines in the trace";
  EXPECT_LT(Received, kFloodFrames);
  EXPECT_GE(Received + NotedDropped, kFloodFrames) << "lines went missing without a note";

  Board.terminate();
  EXPECT_TRUE(Board.waitForFinished(10000)) << "SIGTERM was not acted on";
  EXPECT_EQ(Board.exitCode(), 128 + SIGTERM);
  const QByteArray Err = Board.readAllStandardError();
  EXPECT_TRUE(QRegularExpression("\\d+ trace lines were dropped: standard output was not read fast enough\n")
                  .match(QString::fromLatin1(Err))
                  .hasMatch())
      << Err.toStdString();
  close(Mixer);
  close(Reader);
}

}  // namespace
