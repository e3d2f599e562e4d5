// velquor_board --tap: the real binary between the mixer's side (a device the
// test opens, as the mixer would) and a real board's line, for which a
// pseudo-terminal stands: the test holds its far end and plays the board.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstring>
#include <fstream>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "tests/board/board_process.h"
#include "platform/uucp_lock.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_settings.h"

using namespace velquor::test;

namespace {

constexpr std::size_t FloodBytes = 10 * 1024 * 1024;
constexpr std::size_t WritePiece = 65536;
constexpr auto FloodDeadline = std::chrono::seconds(120);  // only a hung relay comes near it
// The tap's documented exit statuses.
constexpr int ExitDeviceUnusable = 3;
constexpr int ExitDeviceRefused = 4;
constexpr int ExitDeviceLost = 5;

std::string RandomBytes(std::size_t Count, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::string Bytes(Count, '\0');
  for (char& Byte : Bytes) Byte = static_cast<char>(Random());
  return Bytes;
}

QByteArray Bytes(const std::string& Text) { return QByteArray(Text.data(), static_cast<qsizetype>(Text.size())); }

// One direction of the flood: what is still to be written to one end and
// what has come out at the other.
struct TDirection {
  explicit TDirection(std::string Bytes) : Sent(std::move(Bytes)) {}
  std::string Sent;
  std::size_t Written = 0;
  std::string Received;
};

void MakeNonBlocking(int Fd) { fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) | O_NONBLOCK); }

// Writes what In still has to Fd, as much as it takes now.
void WriteSome(int Fd, TDirection& In) {
  if (In.Written == In.Sent.size()) return;
  const ssize_t Wrote = write(Fd, In.Sent.data() + In.Written, std::min(WritePiece, In.Sent.size() - In.Written));
  if (Wrote > 0) In.Written += static_cast<std::size_t>(Wrote);
}

void ReadSome(int Fd, TDirection& Out) {
  char Buffer[WritePiece];
  const ssize_t Got = read(Fd, Buffer, sizeof Buffer);
  if (Got > 0) Out.Received.append(Buffer, static_cast<std::size_t>(Got));
}

class TapTest : public ::testing::Test {
protected:
  // Starts the board tapping the stand-in board's device; false when it did
  // not print the mixer's device. With a FIFO given, standard output goes
  // there, and the test reads only its first line.
  void Start(const QStringList& Extra = {}, const QByteArray& OutputFifo = {}) {
    int Reader = -1;
    if (!OutputFifo.isEmpty()) {
      Reader = open(OutputFifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(Reader, 0);
      FBoard.setStandardOutputFile(QString::fromLocal8Bit(OutputFifo));
    }
    ASSERT_TRUE(StartBoard(FBoard, QStringList{"--tap", QString::fromStdString(FRealBoard.DevicePath())} + Extra));
    if (Reader >= 0) {
      FFifoReader = Reader;
      const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!FSeen.contains('\n') && std::chrono::steady_clock::now() < Deadline) {
        pollfd Ready{Reader, POLLIN, 0};
        poll(&Ready, 1, 100);
        char Buffer[256];
        const ssize_t Got = read(Reader, Buffer, sizeof Buffer);
        if (Got > 0) FSeen.append(Buffer, Got);
      }
    } else {
      ASSERT_TRUE(WaitForOutput(FBoard, FSeen, "\n")) << FBoard.readAllStandardError().toStdString();
    }
    ASSERT_TRUE(FSeen.contains('\n')) << FBoard.readAllStandardError().toStdString();
    const std::string Device = FSeen.left(FSeen.indexOf('\n')).toStdString();
    FMixer = open(Device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(FMixer, 0) << Device;
    termios Raw{};
    tcgetattr(FMixer, &Raw);
    cfmakeraw(&Raw);
    tcsetattr(FMixer, TCSANOW, &Raw);
  }
  // Stops the board as a user does (SIGTERM) and returns its exit status.
  int Stop() {
    FBoard.terminate();
    if (!FBoard.waitForFinished(10000)) FBoard.kill();
    FBoard.waitForFinished();
    return FBoard.exitStatus() == QProcess::NormalExit ? FBoard.exitCode() : -1;
  }
  void TearDown() override {
    if (FBoard.state() != QProcess::NotRunning) Stop();
    if (FMixer >= 0) close(FMixer);
    if (FFifoReader >= 0) close(FFifoReader);
  }
  // Sends both directions' bytes at once until all have come out at the
  // other end or the deadline passes.
  void FloodBothWays(TDirection& ToBoard, TDirection& ToMixer) {
    const int Board = FRealBoard.MasterFd();
    MakeNonBlocking(Board);
    MakeNonBlocking(FMixer);
    const auto Deadline = std::chrono::steady_clock::now() + FloodDeadline;
    while ((ToBoard.Received.size() < ToBoard.Sent.size() || ToMixer.Received.size() < ToMixer.Sent.size()) &&
           std::chrono::steady_clock::now() < Deadline) {
      pollfd Ends[] = {{FMixer, POLLIN, 0}, {Board, POLLIN, 0}};
      if (ToBoard.Written < ToBoard.Sent.size()) Ends[0].events |= POLLOUT;
      if (ToMixer.Written < ToMixer.Sent.size()) Ends[1].events |= POLLOUT;
      if (poll(Ends, 2, 1000) <= 0) continue;
      if (Ends[0].revents & POLLOUT) WriteSome(FMixer, ToBoard);
      if (Ends[1].revents & POLLOUT) WriteSome(Board, ToMixer);
      if (Ends[0].revents & POLLIN) ReadSome(FMixer, ToMixer);
      if (Ends[1].revents & POLLIN) ReadSome(Board, ToBoard);
    }
  }
  bool SeenOnStandardError(const QByteArray& Text) {
    for (int Slice = 0; Slice < 100; ++Slice) {
      FErr += FBoard.readAllStandardError();
      if (FErr.contains(Text)) return true;
      FBoard.waitForReadyRead(100);
      FSeen += FBoard.readAllStandardOutput();
    }
    return false;
  }

  PseudoTerminal FRealBoard;
  QProcess FBoard;
  QByteArray FSeen;
  QByteArray FErr;
  int FMixer = -1;
  int FFifoReader = -1;
};

TEST_F(TapTest, TenMegabytesEachWayAtOnceArriveByteForByteAndAreRecorded) {
  QTemporaryDir Dir;
  const QString Record = Dir.filePath("mixer.bin"), Reply = Dir.filePath("board.bin");
  Start({"--record", Record, "--record-reply", Reply});
  TDirection ToBoard(RandomBytes(FloodBytes, 1)), ToMixer(RandomBytes(FloodBytes, 2));
  FloodBothWays(ToBoard, ToMixer);
  ASSERT_EQ(ToBoard.Received.size(), FloodBytes) << "the mixer's bytes stopped on their way";
  ASSERT_EQ(ToMixer.Received.size(), FloodBytes) << "the board's bytes stopped on their way";
  EXPECT_TRUE(ToBoard.Received == ToBoard.Sent) << "the mixer's bytes were changed or reordered";
  EXPECT_TRUE(ToMixer.Received == ToMixer.Sent) << "the board's bytes were changed or reordered";
  EXPECT_EQ(Stop(), 128 + SIGTERM) << FBoard.readAllStandardError().toStdString();

  QFile Mixer(Record), Replies(Reply);
  ASSERT_TRUE(Mixer.open(QIODevice::ReadOnly));
  ASSERT_TRUE(Replies.open(QIODevice::ReadOnly));
  EXPECT_TRUE(Mixer.readAll() == Bytes(ToBoard.Sent)) << "the recording of the mixer's bytes differs";
  EXPECT_TRUE(Replies.readAll() == Bytes(ToMixer.Sent)) << "the recording of the board's bytes differs";
}

// A trace that nobody reads holds up neither direction: far more trace than
// a pipe and the board's buffer keep goes by while the reader stalls.
TEST_F(TapTest, BothDirectionsGoOnWhileTheTraceIsNotRead) {
  QTemporaryDir Dir;
  const QByteArray Fifo = Dir.filePath("trace").toLocal8Bit();
  ASSERT_EQ(mkfifo(Fifo.constData(), 0600), 0);
  Start({"--trace"}, Fifo);
  // Random bytes from the mixer are errors, each a line; the board's come in bursts, each a line.
  constexpr std::size_t kBytes = 2 * 1024 * 1024;
  TDirection ToBoard(RandomBytes(kBytes, 3)), ToMixer(RandomBytes(kBytes, 4));
  FloodBothWays(ToBoard, ToMixer);
  EXPECT_EQ(ToBoard.Received.size(), kBytes) << "the mixer's bytes stopped while the trace was not read";
  EXPECT_EQ(ToMixer.Received.size(), kBytes) << "the board's bytes stopped while the trace was not read";
  EXPECT_TRUE(ToBoard.Received == ToBoard.Sent && ToMixer.Received == ToMixer.Sent);
  EXPECT_EQ(Stop(), 128 + SIGTERM);
  EXPECT_TRUE(FBoard.readAllStandardError().contains("trace lines were dropped"));
}

TEST_F(TapTest, TheTraceShowsEachBurstFromTheBoardWithItsOffset) {
  Start({"--trace"});
  // One byte a burst, so that the kernel cannot split one.
  ASSERT_TRUE(FRealBoard.Write("\x06"));
  ASSERT_TRUE(WaitForOutput(FBoard, FSeen, "@000000 from the board, 1 byte: 06\n")) << FSeen.toStdString();
  char Got;
  ASSERT_EQ(read(FMixer, &Got, 1), 1);
  ASSERT_TRUE(FRealBoard.Write("\x1B"));
  EXPECT_TRUE(WaitForOutput(FBoard, FSeen, "@000001 from the board, 1 byte: 1B\n")) << FSeen.toStdString();
  ASSERT_EQ(read(FMixer, &Got, 1), 1);
  // Two bytes come as one burst, or as two if the line delivers them apart.
  ASSERT_TRUE(FRealBoard.Write("\x41\x0D"));
  ASSERT_TRUE(WaitForOutput(FBoard, FSeen, " 0D\n")) << FSeen.toStdString();
  EXPECT_TRUE(FSeen.contains("@000002 from the board, 2 bytes: 41 0D\n") ||
              (FSeen.contains("@000002 from the board, 1 byte: 41\n") &&
               FSeen.contains("@000003 from the board, 1 byte: 0D\n")))
      << FSeen.toStdString();
}

TEST_F(TapTest, ADeviceThatGoesAwayIsSaidAndTheMixersSideIsStillDecoded) {
  Start({"--trace"});
  ASSERT_TRUE(FRealBoard.Write("\x06"));
  char Got;
  ASSERT_EQ(read(FMixer, &Got, 1), 1);
  FRealBoard.CloseFarEnd();
  EXPECT_TRUE(SeenOnStandardError("the board's line " + QByteArray::fromStdString(FRealBoard.DevicePath()) +
                                  " went away"))
      << FErr.toStdString();
  const char Mute[] = "\x1B\x00\xF1\x02\x00\x01\x1B\x01";
  ASSERT_EQ(write(FMixer, Mute, sizeof Mute - 1), static_cast<ssize_t>(sizeof Mute - 1));
  EXPECT_TRUE(WaitForOutput(FBoard, FSeen, "mute on")) << FSeen.toStdString();
  EXPECT_EQ(FBoard.state(), QProcess::Running);
  EXPECT_EQ(Stop(), ExitDeviceLost);
}

TEST_F(TapTest, ADeviceThatCannotBeUsedStartsNothing) {
  QTemporaryDir Dir;
  QFile Plain(Dir.filePath("plain.bin"));
  ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
  Plain.close();
  // Another program holds the stand-in board's line for exclusive use, by
  // a flock and the exclusive flag.
  const int Holder = open(FRealBoard.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(Holder, 0);
  ASSERT_EQ(flock(Holder, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(ioctl(Holder, TIOCEXCL), 0);
  const struct {
    QString Device;
    const char* Reason;
  } Cases[] = {
      {Dir.filePath("missing"), "could not be opened: the device is not there"},
      {Plain.fileName(), "it is not a serial port"},
      {"/dev/null", "it is not a serial port"},
      {QString::fromStdString(FRealBoard.DevicePath()), "it is in use by another program"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Device.toStdString());
    const BoardRun Run = RunBoard({"--tap", Case.Device});
    EXPECT_EQ(Run.Exit, ExitDeviceUnusable);
    EXPECT_TRUE(Run.Out.isEmpty()) << "the mixer was offered a device: " << Run.Out.toStdString();
    EXPECT_TRUE(Run.Err.contains(Case.Device.toUtf8()) && Run.Err.contains(Case.Reason)) << Run.Err.toStdString();
  }
  int Exclusive = 0;
  ASSERT_EQ(ioctl(Holder, TIOCGEXCL, &Exclusive), 0);
  EXPECT_NE(Exclusive, 0) << "the tap took the other program's exclusive use away";
  ioctl(Holder, TIOCNXCL);
  close(Holder);
}

TEST_F(TapTest, ADeviceThatRefusesTheSettingsIsLeftAsItWas) {
  // The stand-in board's line keeps 9600 baud whatever is asked: its speed
  // is locked, as a driver or an administrator can lock it.
  const int Line = open(FRealBoard.DevicePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(Line, 0);
  termios Before{};
  ASSERT_EQ(tcgetattr(Line, &Before), 0);
  cfsetispeed(&Before, B9600);
  cfsetospeed(&Before, B9600);
  ASSERT_EQ(tcsetattr(Line, TCSANOW, &Before), 0);
  termios Locked{};
  Locked.c_cflag = CBAUD;
  if (ioctl(Line, TIOCSLCKTRMIOS, &Locked) != 0) {
    close(Line);
    GTEST_SKIP() << "locking a terminal's settings needs CAP_SYS_ADMIN: " << std::strerror(errno);
  }
  const BoardRun Run = RunBoard({"--tap", QString::fromStdString(FRealBoard.DevicePath())});
  EXPECT_EQ(Run.Exit, ExitDeviceRefused);
  EXPECT_TRUE(Run.Out.isEmpty()) << Run.Out.toStdString();
  EXPECT_TRUE(Run.Err.contains("refused the settings 115200 baud 8N1: it kept 9600 baud")) << Run.Err.toStdString();
  termios After{};
  ASSERT_EQ(tcgetattr(Line, &After), 0);
  EXPECT_EQ(After.c_cflag, Before.c_cflag);
  EXPECT_EQ(After.c_lflag, Before.c_lflag) << "the refused settings were not taken back";
  EXPECT_EQ(After.c_iflag, Before.c_iflag);
  EXPECT_EQ(After.c_oflag, Before.c_oflag);
  Locked = termios{};
  ioctl(Line, TIOCSLCKTRMIOS, &Locked);
  close(Line);
}

TEST(TapStop, EachStopSignalEndsTheTapAsAClosedWindowDoes) {
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(Signal);
    PseudoTerminal RealBoard;
    const termios Before = TerminalSettings(RealBoard.DeviceFd());
    QProcess Board;
    QByteArray Seen;
    ASSERT_TRUE(StartBoard(Board, {"--tap", QString::fromStdString(RealBoard.DevicePath())}));
    ASSERT_TRUE(WaitForOutput(Board, Seen, "\n")) << Board.readAllStandardError().toStdString();
    if (access(platform::UucpLockFolder().c_str(), W_OK) == 0) {
      EXPECT_EQ(platform::LiveUucpLockHolder(RealBoard.DevicePath()), Board.processId()) << "the tap holds no lock file";
    }
    const pid_t Tap = static_cast<pid_t>(Board.processId());
    ASSERT_EQ(kill(Tap, Signal), 0);
    ASSERT_TRUE(Board.waitForFinished(10000));
    EXPECT_EQ(Board.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Board.exitCode(), 128 + Signal);
    EXPECT_TRUE(SameTerminalSettings(TerminalSettings(RealBoard.DeviceFd()), Before))
        << "the device did not get its settings back";
    int Exclusive = 1;
    ASSERT_EQ(ioctl(RealBoard.DeviceFd(), TIOCGEXCL, &Exclusive), 0);
    EXPECT_EQ(Exclusive, 0) << "the exclusive flag stayed";
    std::ifstream Lock(platform::UucpLockFolder() + "/" + platform::UucpLockName(RealBoard.DevicePath()));
    long Named = 0;
    EXPECT_FALSE(Lock >> Named && Named == Tap) << "the lock file stayed";
  }
}

}  // namespace
