// Our programs stopped from outside, as users stop them: SIGINT (Ctrl+C),
// SIGTERM (logout, kill), SIGHUP (the terminal closed) and SIGKILL. The peer
// is the real virtual board, which records what reaches it; the mixer
// (velquor_fault_mixer, which starts as the program entry does) and
// velquor_ctl are real processes. A handled signal ends the program as a
// normal close does (exit 128 + signal, the device's settings as they were,
// no lock left); after any of them, SIGKILL included, the port can be taken
// again at once: a second mixer on the same board gets the whole start-up
// stream. Everything runs as a user who is not root (nobody, when the tests
// run as root), for whom a stale exclusive flag would be a locked port.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/uucp_lock.h"
#include "tests/faults/mixer_run.h"
#include "tests/support/process_status.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/terminal_settings.h"

using namespace velquor::faults;
using velquor::test::PseudoTerminal;
using velquor::test::SameTerminalSettings;
using velquor::test::TChildProcess;
using velquor::test::TerminalSettings;

namespace {

constexpr int kReplyMs = 20000;
constexpr int kExitMs = 20000;
constexpr int kUsableMs = 5000;
const char* const kMuteOn = "\x1B\x00\xF1\x02\x00\x01\x1B\x01";
const char* const kMuteOff = "\x1B\x00\xF1\x02\x00\x00\x1B\x01";
constexpr std::size_t kMuteBytes = 8;

struct TStopCase {
  const char* Name;
  int Signal;
  bool Handled;
};

const TStopCase kStopCases[] = {
    {"SIGINT", SIGINT, true},
    {"SIGTERM", SIGTERM, true},
    {"SIGHUP", SIGHUP, true},
    {"SIGKILL", SIGKILL, false},
};

void PrintTo(const TStopCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Program and Arguments as a user who is not root runs them: as nobody
// (through setpriv) when the tests run as root, as the tests' user otherwise.
std::pair<std::string, QStringList> Unprivileged(const std::string& Program, const QStringList& Arguments) {
  const passwd* Nobody = getpwnam("nobody");
  if (geteuid() != 0 || !Nobody) return {Program, Arguments};
  return {"/usr/bin/setpriv", QStringList{"--reuid=" + QString::number(Nobody->pw_uid),
                                          "--regid=" + QString::number(Nobody->pw_gid), "--clear-groups", "--",
                                          QString::fromStdString(Program)} +
                                  Arguments};
}

// A folder that the unprivileged programs may write to (their home, the
// board's recording).
struct TSharedFolder {
  QTemporaryDir Dir;
  TSharedFolder() { chmod(Dir.path().toLocal8Bit().constData(), 0777); }
  std::string Path(const char* Name) const { return Dir.filePath(Name).toStdString(); }
};

std::unique_ptr<TChildProcess> StartUnprivileged(const std::string& Program, const QStringList& Arguments,
                                                 std::vector<std::pair<std::string, std::string>> Environment,
                                                 const TSharedFolder& Home) {
  Environment.push_back({"HOME", Home.Path("")});
  Environment.push_back({"QT_QPA_PLATFORM", "offscreen"});
  auto [Run, Words] = Unprivileged(Program, Arguments);
  return std::make_unique<TChildProcess>(Run, Environment, Words);
}

QByteArray FileBytes(const std::string& Path) {
  QFile File(QString::fromStdString(Path));
  return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

bool WaitForFileSize(const std::string& Path, std::size_t Size) {
  QDeadlineTimer Deadline(kReplyMs);
  while (static_cast<std::size_t>(FileBytes(Path).size()) < Size && !Deadline.hasExpired()) QThread::msleep(10);
  return static_cast<std::size_t>(FileBytes(Path).size()) == Size;
}

// What a second program, not root, needs to take the device: no exclusive
// flag, no flock, no running holder of its lock file. Looked at through
// Look, the test's own read-only descriptor of the device.
bool PortIsFree(int Look, const std::string& Device) {
  int Exclusive = 1;
  if (ioctl(Look, TIOCGEXCL, &Exclusive) != 0 || Exclusive != 0) return false;
  if (platform::LiveUucpLockHolder(Device) != 0) return false;
  if (flock(Look, LOCK_EX | LOCK_NB) != 0) return false;
  flock(Look, LOCK_UN);
  return true;
}

// Milliseconds from now until the port is free, or -1 after kUsableMs.
long MillisecondsUntilFree(int Look, const std::string& Device) {
  const auto Start = std::chrono::steady_clock::now();
  QDeadlineTimer Deadline(kUsableMs);
  while (!PortIsFree(Look, Device)) {
    if (Deadline.hasExpired()) return -1;
    QThread::usleep(500);
  }
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Start).count() / 1000);
}

// Whether the device's lock file names Pid.
bool LockFileNames(const std::string& Device, pid_t Pid) {
  std::ifstream Lock(platform::UucpLockFolder() + "/" + platform::UucpLockName(Device));
  long Named = 0;
  return Lock >> Named && Named == Pid;
}

// The virtual board, recording what the mixer sends, and the test's look at
// its device.
class StopSignalTest : public ::testing::TestWithParam<TStopCase> {
protected:
  void SetUp() override {
    Board = StartUnprivileged(VELQUOR_BOARD, {"--record", QString::fromStdString(Record)}, {}, Home);
    ASSERT_TRUE(Board->ReadLine(Device, kReplyMs)) << "the board named no device";
    struct stat Info {};
    ASSERT_EQ(stat(Device.c_str(), &Info), 0);
    ASSERT_NE(Info.st_uid, 0u) << "the board runs as root: nothing here would be a user's case";
    Look = open(Device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(Look, 0) << Device;
    Before = TerminalSettings(Look);
  }
  void TearDown() override {
    if (Look >= 0) close(Look);
    if (Board && Board->Pid() > 0) kill(Board->Pid(), SIGTERM);
    if (Board) Board->Wait(kExitMs);
  }
  // A mixer on the board's device, its start-up report read.
  std::unique_ptr<TChildProcess> StartMixer(std::map<std::string, std::string>& Report) {
    auto Mixer = StartUnprivileged(VELQUOR_FAULT_MIXER, {}, {{"VELQUOR_SERIAL_PORTS", Device}}, Home);
    EXPECT_TRUE(ReadMixerReport(*Mixer, Report, kReplyMs)) << "the mixer did not report its start-up";
    return Mixer;
  }
  // Sends the case's signal to Program and checks how it ended; then waits
  // until the port is free and tells how long that took.
  void Stop(TChildProcess& Program, const TStopCase& Case, const char* Who) {
    const pid_t Pid = Program.Pid();
    ASSERT_GT(Pid, 0);
    ASSERT_EQ(kill(Pid, Case.Signal), 0);
    const long Usable = MillisecondsUntilFree(Look, Device);
    EXPECT_GE(Usable, 0) << "the port stayed taken after " << Who << " ended by " << Case.Name;
    std::printf("%s, %s: the port was free %ld ms after the signal\n", Who, Case.Name, Usable);
    RecordProperty(std::string(Who) + "_port_free_ms", static_cast<int>(Usable));
    EXPECT_EQ(Program.Wait(kExitMs), Case.Handled ? 128 + Case.Signal : -1);
    if (!Case.Handled) return;
    EXPECT_TRUE(SameTerminalSettings(TerminalSettings(Look), Before)) << "the device's settings were not put back";
    EXPECT_FALSE(LockFileNames(Device, Pid)) << "the lock file stayed";
  }

  TSharedFolder Home;
  std::string Record = Home.Path("mixer.bin");
  std::unique_ptr<TChildProcess> Board;
  std::string Device;
  int Look = -1;
  termios Before{};
};

TEST_P(StopSignalTest, TheNextMixerOnTheSameBoardGetsTheWholeStartUp) {
  const TStopCase& Case = GetParam();
  std::map<std::string, std::string> First, Second;
  auto Mixer = StartMixer(First);
  ASSERT_EQ(First["open"], "1") << First["message"];
  ASSERT_TRUE(WaitForFileSize(Record, kStartupBytes));
  Stop(*Mixer, Case, "mixer");

  auto Next = StartMixer(Second);
  EXPECT_EQ(Second["open"], "1") << Second["message"];
  EXPECT_EQ(Second["message"], "");
  ASSERT_TRUE(WaitForFileSize(Record, 2 * kStartupBytes)) << "the second mixer's start-up did not arrive whole";
  const QByteArray Recorded = FileBytes(Record);
  EXPECT_TRUE(Recorded.mid(kStartupBytes) == Recorded.left(kStartupBytes)) << "the second start-up differs";
  Next->WriteLine("quit");
  EXPECT_EQ(Next->Wait(kExitMs), 0);
}

TEST_P(StopSignalTest, AVelquorCtlRunStoppedLeavesThePortToTheNextRun) {
  const TStopCase& Case = GetParam();
  auto Ctl = StartUnprivileged(VELQUOR_CTL, {"--port", QString::fromStdString(Device), "mute on, wait 60000, mute off"},
                               {}, Home);
  ASSERT_TRUE(WaitForFileSize(Record, kMuteBytes));
  Stop(*Ctl, Case, "velquor_ctl");
  EXPECT_EQ(FileBytes(Record), QByteArray(kMuteOn, kMuteBytes)) << "something was sent after the stop";

  auto Next = StartUnprivileged(VELQUOR_CTL, {"--port", QString::fromStdString(Device), "mute off"}, {}, Home);
  EXPECT_EQ(Next->Wait(kExitMs), 0);
  ASSERT_TRUE(WaitForFileSize(Record, 2 * kMuteBytes));
  EXPECT_EQ(FileBytes(Record).mid(kMuteBytes), QByteArray(kMuteOff, kMuteBytes));
}

// A scene on the command line that is wrong: its message box waits for the
// user, who stops the mixer instead. Both the box and the mixer end, and the
// mixer closes as it does after a window close.
// The same, for the signals that a program can handle.
class HandledStopTest : public StopSignalTest {};

TEST_P(HandledStopTest, AStopWhileTheStartUpScenesMessageIsShownEndsTheMixerAsANormalClose) {
  const TStopCase& Case = GetParam();
  const std::string Scene = Home.Path("wrong.vq");
  std::ofstream(Scene) << "gain ch9 pos 1\n";
  auto Mixer = StartUnprivileged(VELQUOR_FAULT_MIXER, {QString::fromStdString(Scene)},
                                 {{"VELQUOR_SERIAL_PORTS", Device}}, Home);
  ASSERT_TRUE(WaitForFileSize(Record, kStartupBytes));
  // The box comes right after the start-up stream.
  QThread::msleep(500);
  const pid_t Pid = Mixer->Pid();
  ASSERT_GT(Pid, 0);
  ASSERT_EQ(kill(Pid, Case.Signal), 0);
  EXPECT_EQ(Mixer->Wait(kUsableMs), 128 + Case.Signal) << "the stop did not end the mixer";
  EXPECT_TRUE(SameTerminalSettings(TerminalSettings(Look), Before)) << "the device's settings were not put back";
  EXPECT_FALSE(LockFileNames(Device, Pid)) << "the lock file stayed";
}

// The signal again and again, a millisecond apart, while velquor_ctl ends:
// each one after the first is the same stop, not a reason to end at once.
TEST_P(HandledStopTest, AVelquorCtlRunStoppedRepeatedlyStillEndsAsANormalClose) {
  const TStopCase& Case = GetParam();
  auto Ctl = StartUnprivileged(VELQUOR_CTL, {"--port", QString::fromStdString(Device), "mute on, wait 60000, mute off"},
                               {}, Home);
  ASSERT_TRUE(WaitForFileSize(Record, kMuteBytes));
  const pid_t Pid = Ctl->Pid();
  ASSERT_GT(Pid, 0);
  for (int Sent = 0; Sent < 500 && kill(Pid, Case.Signal) == 0; ++Sent) QThread::usleep(1000);
  EXPECT_EQ(Ctl->Wait(kExitMs), 128 + Case.Signal) << "a repeated stop ended velquor_ctl before its close";
  EXPECT_TRUE(SameTerminalSettings(TerminalSettings(Look), Before)) << "the device's settings were not put back";
  EXPECT_FALSE(LockFileNames(Device, Pid)) << "the lock file stayed";
}

INSTANTIATE_TEST_SUITE_P(Cases, StopSignalTest, ::testing::ValuesIn(kStopCases),
                         [](const ::testing::TestParamInfo<TStopCase>& Info) { return std::string(Info.param.Name); });
INSTANTIATE_TEST_SUITE_P(Cases, HandledStopTest, ::testing::ValuesIn(kStopCases, kStopCases + 3),
                         [](const ::testing::TestParamInfo<TStopCase>& Info) { return std::string(Info.param.Name); });

TEST(MixerStop, AStopWhileThePortDialogIsOpenEndsTheMixerWithNothingSent) {
  PseudoTerminal Board;
  TSharedFolder Home;
  for (const int Signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(Signal);
    // The real program: its port dialog waits for the user, who presses Ctrl+C.
    TChildProcess Mixer(VELQUOR_MIX_DEMO, {{"VELQUOR_SERIAL_PORTS", Board.DevicePath()}, {"QT_QPA_PLATFORM", "offscreen"}});
    QDeadlineTimer Deadline(kReplyMs);
    while (Mixer.Pid() > 0 && !CatchesSignal(Mixer.Pid(), Signal) && !Deadline.hasExpired()) QThread::msleep(2);
    ASSERT_GT(Mixer.Pid(), 0);
    ASSERT_TRUE(CatchesSignal(Mixer.Pid(), Signal)) << "the mixer does not catch the signal";
    ASSERT_EQ(kill(Mixer.Pid(), Signal), 0);
    EXPECT_EQ(Mixer.Wait(kExitMs), 128 + Signal);
    EXPECT_EQ(Board.ReadUntilQuiet(100), "") << "the mixer sent bytes after the stop";
  }
}

}  // namespace
