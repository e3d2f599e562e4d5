// What velquor_board prints for programs reaches them, or the board says it
// did not: an output that cannot be written is an error with its reason,
// and a stopped --decode writes out what it had decoded.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/board/board_process.h"

using namespace velquor::test;

namespace {

// Runs the real binary with its standard output full, closed or on a pipe, and judges it by exit
// status, error text and decoded lines. Runs that end by themselves go through the shell for its
// redirections; the two that are stopped use a QProcess directly. The frame has an explicit length
// of 8 because a plain C string would end at its first zero byte.
const QByteArray kMuteOn("\x1B\x00\xF1\x02\x00\x01\x1B\x01", 8);

TEST(BoardOutput, AnOutputThatCannotBeWrittenIsAnErrorWithItsReason) {
  QTemporaryDir Dir;
  const QString Capture = Dir.filePath("capture.bin");
  QFile File(Capture);
  ASSERT_TRUE(File.open(QIODevice::WriteOnly));
  File.write(kMuteOn.repeated(1000));
  // Closing flushes the file's buffer, so the board started below finds all 8000 bytes.
  File.close();
  struct TCase {
    const char* Name;
    QString Script;
  };
  const TCase Cases[] = {
      {"decoded text", "exec \"$0\" --decode \"$1\" > /dev/full"},
      {"decoded JSON", "exec \"$0\" --decode \"$1\" --json > /dev/full"},
      {"the help", "exec \"$0\" --help > /dev/full"},
      {"the version", "exec \"$0\" --version > /dev/full"},
      {"decoded text to a closed output", "exec \"$0\" --decode \"$1\" >&-"},
  };
  for (const TCase& Case : Cases) {
    const BoardRun Run = RunBoardInShell(Case.Script, {Capture});
    EXPECT_EQ(Run.Exit, 2) << Case.Name;
    EXPECT_TRUE(Run.Err.startsWith("velquor_board: cannot write to standard output: ")) << Case.Name << ": "
                                                                                          << Run.Err.toStdString();
  }
}

TEST(BoardOutput, ALiveBoardWhoseDeviceCannotBeWrittenOutSaysSo) {
  QProcess Board;
  Board.setStandardOutputFile("/dev/full");
  // Standard output goes to a file, so only the error channel can wake waitForReadyRead in the
  // loop below.
  Board.setReadChannel(QProcess::StandardError);
  ASSERT_TRUE(StartBoard(Board, {"--trace"}));
  QByteArray Err;
  QDeadlineTimer Deadline(10000);
  while (!Err.contains("to standard output") && !Deadline.hasExpired() && Board.state() == QProcess::Running) {
    Board.waitForReadyRead(100);
    Err += Board.readAllStandardError();
  }
  EXPECT_TRUE(Err.contains("velquor_board: cannot write the device /dev/")) << Err.toStdString();
  Board.terminate();
  EXPECT_TRUE(Board.waitForFinished(10000));
}

TEST(BoardOutput, AStoppedDecodeWritesOutWhatItHadDecoded) {
  QTemporaryDir Dir;
  const QByteArray Fifo = Dir.filePath("line").toLocal8Bit();
  ASSERT_EQ(mkfifo(Fifo.constData(), 0600), 0);
  QProcess Board;
  ASSERT_TRUE(StartBoard(Board, {"--decode", QString::fromLocal8Bit(Fifo)}));
  // Opening for writing blocks until the board has opened the FIFO to read. The descriptor stays
  // open past the checks, so the board meets no end of file and has to end by the signal.
  const int Writer = open(Fifo.constData(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(Writer, 0);
  constexpr int kFrames = 500;
  const QByteArray Frames = kMuteOn.repeated(kFrames);
  // 500 frames of 8 bytes make 4000 bytes, which an empty pipe takes in one write.
  ASSERT_EQ(write(Writer, Frames.constData(), static_cast<std::size_t>(Frames.size())), Frames.size());
  // Stopped once it has read everything and waits for more.
  QDeadlineTimer Deadline(10000);
  // Starts above zero so that an ioctl that fails at once leaves it there and the assertion after
  // the loop fails.
  int Unread = 1;
  while (!Deadline.hasExpired() && ioctl(Writer, FIONREAD, &Unread) == 0 && Unread > 0) QThread::msleep(10);
  ASSERT_EQ(Unread, 0);
  ASSERT_EQ(kill(static_cast<pid_t>(Board.processId()), SIGINT), 0);
  ASSERT_TRUE(Board.waitForFinished(10000)) << "the stop was not acted on";
  EXPECT_EQ(Board.exitStatus(), QProcess::NormalExit);
  // SIGINT is 2, so this is 130, and the board must exit with it itself: death by the signal would
  // not be a NormalExit.
  EXPECT_EQ(Board.exitCode(), 128 + SIGINT);
  EXPECT_EQ(Board.readAllStandardOutput().count("mute on\n"), kFrames);
  EXPECT_TRUE(Board.readAllStandardError().contains("stopped by signal 2"));
  close(Writer);
}

}  // namespace
