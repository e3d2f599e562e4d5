// The live board: the real binary on a pseudo-terminal, the real link
// opening the device it names, and its trace telling what it decoded.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/board/board_process.h"
#include "tests/board/link_on_pty.h"

using namespace velquor::test;

namespace {

// Runs one board process for a test. The first line the board prints is the path of its device;
// Start waits for it and keeps it in FDevice. The test then writes to that device and uses Traced
// to wait for the decoded text. FSeen gathers the standard output from the first byte on, so a
// test can also look back at it or check that a word never came.
class LiveBoard : public ::testing::Test {
protected:
  void Start(const QStringList& Arguments) {
    ASSERT_TRUE(StartBoard(FBoard, Arguments));
    ASSERT_TRUE(WaitForOutput(FBoard, FSeen, "\n")) << FBoard.readAllStandardError().toStdString();
    FDevice = FSeen.left(FSeen.indexOf('\n')).toStdString();
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    ASSERT_EQ(FDevice.rfind("/dev/", 0), 0u) << FDevice;
  }
  // Asks the board to end, and kills it if it has not done so after five seconds, so that no
  // process outlives its test. After a test that has already ended the board, there is no process
  // left for these calls to act on.
  void TearDown() override {
    FBoard.terminate();
    if (!FBoard.waitForFinished(5000)) FBoard.kill();
    FBoard.waitForFinished();
  }
  // Returns false if the text does not come in time. Callers print FSeen in that case to show what
  // did come.
  bool Traced(const QByteArray& Text) { return WaitForOutput(FBoard, FSeen, Text); }

  QProcess FBoard;
  QByteArray FSeen;
  std::string FDevice;
};

// The mixer's side: the real link on the board's device as COM1.
struct Mixer {
  // The order of the members matters. Table must name the device before Connect(1) looks up COM1,
  // and Processor holds a pointer to ComBase. Destruction runs the other way, so the processor
  // goes before the link it uses, and the port table goes last.
  explicit Mixer(const std::string& Device) : Table({Device}) {
    Connected = ComBase.Connect(1);
    // The board ignores frames for other devices, so without its address nothing sent from here
    // would be applied.
    Processor.SetAddress(LinkOnPty::BoardAddress);
  }
  ScopedPortTable Table;
  TFPGACOMBase ComBase;
  TFPGAVelquor Processor{&ComBase};
  bool Connected = false;
};

TEST_F(LiveBoard, DecodesWhatTheLinkSendsToTheDeviceItPrints) {
  Start({"--trace"});
  Mixer Link(FDevice);
  ASSERT_TRUE(Link.Connected);
  Link.Processor.InitCodecs();
  // 16870186 is 0x01016B2A. With 0x01000000 as 0 dB, the ratio is about 1.0055, which is the +0.05
  // dB in the trace.
  Link.Processor.WriteCoefficient(0, 16870186);
  Link.Processor.SetMute(true);
  EXPECT_TRUE(Traced("codec frame of 583 line states: codec 0 R15=0x000 codec 0 R0=0x117")) << FSeen.toStdString();
  EXPECT_TRUE(Traced("codec 1 R7=0x006")) << FSeen.toStdString();
  EXPECT_TRUE(Traced("coefficient 0 (channel 1 gain) := 16870186 (0x01016B2A, +0.05 dB)")) << FSeen.toStdString();
  EXPECT_TRUE(Traced("mute on")) << FSeen.toStdString();
  // Checked last, when the waits above have brought in the output up to the mute.
  EXPECT_FALSE(FSeen.contains("error")) << FSeen.toStdString();
}

TEST_F(LiveBoard, ToleratesTheMixerClosingAndReopeningThePort) {
  Start({"--trace"});
  for (int Round = 0; Round < 3; ++Round) {
    SCOPED_TRACE(Round);
    Mixer Link(FDevice);
    ASSERT_TRUE(Link.Connected);
    // Each round writes another index, so the text waited for cannot be found in the output of an
    // earlier round.
    Link.Processor.WriteCoefficient(Round, 0x01000000 + Round);
    EXPECT_TRUE(Traced("coefficient " + QByteArray::number(Round) + " ")) << FSeen.toStdString();
  }  // each round closes the port
  // A second Connect on the same link closes and reopens it as well.
  Mixer Link(FDevice);
  ASSERT_TRUE(Link.Connected);
  ASSERT_TRUE(Link.ComBase.Connect(1));
  Link.Processor.SetMute(false);
  EXPECT_TRUE(Traced("mute off")) << FSeen.toStdString();
  // Closing the port must not end the board; the one process has served all the connections.
  EXPECT_EQ(FBoard.state(), QProcess::Running);
}

TEST_F(LiveBoard, APacedBoardStillDecodesEverything) {
  Start({"--trace", "--pace"});
  Mixer Link(FDevice);
  ASSERT_TRUE(Link.Connected);
  // About 12 KB: more than the pacer's burst and the line's buffers.
  Link.Processor.BeginProgram(0);
  // Words below 256 have four equal bytes, and word 27 is 0x1B1B1B1B, so the load also holds bytes
  // that need escaping. From 256 on the product wraps around, which is well defined for unsigned
  // numbers.
  for (std::uint32_t Word = 0; Word < 3000; ++Word) Link.Processor.ProgramWord(Word * 0x01010101u);
  Link.Processor.EndProgram();
  Link.Processor.SetMute(true);
  // The count would be lower, or an error would be traced, if bytes were lost while the board held
  // back its reading.
  EXPECT_TRUE(Traced("program load of 3000 words from 0x0000")) << FSeen.toStdString();
  EXPECT_TRUE(Traced("mute on")) << FSeen.toStdString();
  EXPECT_FALSE(FSeen.contains("error")) << FSeen.toStdString();
}

// What the real link sends at start-up, with stray bytes in the middle.
std::string StartUpWithStrayBytes() {
  // This link has a pseudo-terminal of its own, apart from the board under test. Its bytes are
  // collected as a string, so the test knows exactly what it will send.
  LinkOnPty Link;
  Link.Processor().InitCodecs();
  const std::string Codecs = Link.Take();
  SendStartUp(Link.Processor());
  // The three bytes give two errors, the 55 and the bad pair 1B 7E, which is the number the
  // decoded recording must show.
  return Codecs + "\x55\x1B\x7E" + Link.Take();
}

// Opens the file anew on each call, so it can be polled while the board is still writing. A file
// that cannot be opened gives the same empty array as an empty file.
QByteArray FileBytes(const QString& Path) {
  QFile File(Path);
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

bool WriteFileBytes(const QString& Path, const QByteArray& Bytes) {
  QFile File(Path);
  return File.open(QIODevice::WriteOnly) && File.write(Bytes) == Bytes.size();
}

TEST_F(LiveBoard, ARecordedSessionDecodesToTheSameFramesErrorsAndState) {
  QTemporaryDir Dir;
  const QString Record = Dir.filePath("session.bin");
  Start({"--trace", "--record", Record});
  const std::string Sent = StartUpWithStrayBytes();
  // Opened directly because the real link cannot send stray bytes. O_NOCTTY keeps the terminal
  // from becoming the controlling terminal of the test. The local name hides the struct Mixer
  // within this test.
  const int Mixer = open(FDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(Mixer, 0);
  // The cuts at every 100 bytes take no account of frames, so the board has to put together frames
  // that arrive in parts.
  for (std::size_t At = 0; At < Sent.size(); At += 100)  // in pieces, as a line delivers them
    ASSERT_GT(write(Mixer, Sent.data() + At, std::min<std::size_t>(100, Sent.size() - At)), 0);
  // The mute is the last frame sent, so once it is traced the whole stream has been decoded.
  ASSERT_TRUE(Traced("mute on")) << FSeen.toStdString();
  const QByteArray Expected(Sent.data(), static_cast<qsizetype>(Sent.size()));
  // On disk while the board runs, not only at its end.
  QDeadlineTimer Deadline(10000);
  while (FileBytes(Record) != Expected && !Deadline.hasExpired()) QThread::msleep(20);
  EXPECT_TRUE(FileBytes(Record) == Expected) << "the recording is not what the mixer sent";
  close(Mixer);
  FBoard.terminate();
  ASSERT_TRUE(FBoard.waitForFinished(10000));
  // The board handles the signal and exits by itself with 143, as a shell would report it. A
  // process killed by the signal would have no such exit code.
  EXPECT_EQ(FBoard.exitCode(), 128 + SIGTERM);
  // Fetches what was printed between the last wait and the exit, so that the comparison below
  // covers the complete trace.
  FSeen += FBoard.readAllStandardOutput();

  const BoardRun Decoded = RunBoard({"--decode", Record});
  EXPECT_EQ(Decoded.Exit, 1) << "the stray bytes are errors";
  const QByteArray Frames = Decoded.Out.left(Decoded.Out.indexOf("final state:"));
  // The live output begins with the device line and the decoded output ends with the final state.
  // Without these two parts, the offsets, frames and errors must be the same text.
  EXPECT_EQ(FSeen.mid(FSeen.indexOf('\n') + 1), Frames) << "the live trace and the decoded recording differ";
  EXPECT_TRUE(Decoded.Out.contains("errors: 2")) << Decoded.Out.toStdString();
}

TEST_F(LiveBoard, AnExistingRecordingIsOverwrittenOnlyWithForce) {
  QTemporaryDir Dir;
  const QString Record = Dir.filePath("kept.bin");
  ASSERT_TRUE(WriteFileBytes(Record, "an earlier capture"));
  const BoardRun Refused = RunBoard({"--record", Record});
  EXPECT_EQ(Refused.Exit, 2);
  EXPECT_TRUE(Refused.Out.isEmpty()) << "the board started: " << Refused.Out.toStdString();
  EXPECT_TRUE(Refused.Err.contains("the file exists (--force overwrites it)")) << Refused.Err.toStdString();
  EXPECT_EQ(FileBytes(Record), "an earlier capture");

  Start({"--record", Record, "--force"});
  // Start returns once the device line is printed, so the old content must be gone by then, before
  // anything is recorded.
  EXPECT_TRUE(FileBytes(Record).isEmpty());
}

// What --record with --force refuses before the board starts: a file that
// is not a regular one, reached through a link or not, is never created,
// emptied or waited on.
TEST_F(LiveBoard, ARecordingGoesToARegularFileOnlyNeverThroughALink) {
  QTemporaryDir Dir;
  const QString Target = Dir.filePath("target.bin");
  ASSERT_TRUE(WriteFileBytes(Target, "kept"));
  const std::string Link = Dir.filePath("link.bin").toStdString();
  const std::string Dangling = Dir.filePath("dangling.bin").toStdString();
  // Opening a FIFO for writing normally blocks until someone reads from it, and nobody does here,
  // so the board must refuse it without waiting.
  const std::string Fifo = Dir.filePath("fifo").toStdString();
  ASSERT_EQ(symlink(Target.toStdString().c_str(), Link.c_str()), 0);
  // Points to a file that does not exist. Opening through the link could create that file, which
  // the last check of this test rules out.
  ASSERT_EQ(symlink(Dir.filePath("nowhere.bin").toStdString().c_str(), Dangling.c_str()), 0);
  ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
  struct TCase {
    QStringList Arguments;
    const char* Reason;
  };
  const TCase Cases[] = {
      {{"--record", QString::fromStdString(Link), "--force"}, "it is a symbolic link"},
      {{"--record", QString::fromStdString(Link)}, "it is a symbolic link"},
      {{"--record", QString::fromStdString(Dangling), "--force"}, "it is a symbolic link"},
      {{"--record", QString::fromStdString(Fifo), "--force"}, "it is not a regular file"},
      {{"--record", "/dev/null", "--force"}, "it is not a regular file"},
  };
  // The link is tried without --force too: the reason given must then still be the link and not
  // that the file exists.
  for (const TCase& Case : Cases) {
    const BoardRun Refused = RunBoard(Case.Arguments);
    EXPECT_EQ(Refused.Exit, 2) << Case.Arguments.join(' ').toStdString();
    EXPECT_TRUE(Refused.Out.isEmpty()) << "the board started: " << Refused.Out.toStdString();
    EXPECT_TRUE(Refused.Err.contains(Case.Reason)) << Refused.Err.toStdString();
  }
  EXPECT_EQ(FileBytes(Target), "kept");
  EXPECT_FALSE(QFile::exists(Dir.filePath("nowhere.bin")));
}

TEST_F(LiveBoard, ASecondBoardCannotRecordToAFileThatOneRecordsTo) {
  QTemporaryDir Dir;
  const QString Record = Dir.filePath("shared.bin");
  Start({"--record", Record, "--force"});
  const int Mixer = open(FDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(Mixer, 0);
  ASSERT_EQ(write(Mixer, "\x55\x1B\x7E", 3), 3);
  QDeadlineTimer Deadline(10000);
  while (FileBytes(Record).size() < 3 && !Deadline.hasExpired()) QThread::msleep(20);
  // What is recorded are the raw bytes, even though they form no frame. The literal holds no zero
  // byte, so it can be compared as a C string.
  ASSERT_EQ(FileBytes(Record), "\x55\x1B\x7E");

  // With --force an existing file is no obstacle, so the refusal can come only from the recording
  // in progress. It must come before the file is emptied, or the three bytes would be gone.
  const BoardRun Second = RunBoard({"--record", Record, "--force"});
  EXPECT_EQ(Second.Exit, 2);
  EXPECT_TRUE(Second.Err.contains("another program is recording to it")) << Second.Err.toStdString();
  EXPECT_EQ(FileBytes(Record), "\x55\x1B\x7E") << "the second board emptied the first one's recording";
  close(Mixer);
}

TEST_F(LiveBoard, ARecordingWhoseFolderIsRemovedIsToldWhenItHappens) {
  QTemporaryDir Dir;
  ASSERT_TRUE(QDir(Dir.path()).mkdir("session"));
  const QString Record = Dir.filePath("session/mixer.bin");
  Start({"--record", Record});
  // On a POSIX system a deleted file that is still open accepts writes as before, so the board
  // cannot learn of the loss from a failed write.
  ASSERT_TRUE(QDir(Dir.filePath("session")).removeRecursively());
  const int Mixer = open(FDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(Mixer, 0);
  ASSERT_EQ(write(Mixer, "\x55\x1B\x7E", 3), 3);
  QByteArray Err;
  QDeadlineTimer Deadline(10000);
  // Qt may say things of its own on standard error first.
  while (!Err.contains("stopped:") && !Deadline.hasExpired()) {
    // The wait lets QProcess take in output for up to 100 ms. Its result is not needed, because
    // standard error is read on each turn and the loop ends by its text or by the deadline.
    FBoard.waitForReadyRead(100);
    Err += FBoard.readAllStandardError();
  }
  EXPECT_TRUE(Err.contains("stopped: the file was deleted")) << Err.toStdString();
  close(Mixer);
  FBoard.terminate();
  ASSERT_TRUE(FBoard.waitForFinished(10000));
  // The same signal gives 143 when the recording went well; here the failed recording decides the
  // exit status.
  EXPECT_EQ(FBoard.exitCode(), 6);
}

}  // namespace
