// One port, two serial programs: Debian's own minicom (which keeps only a
// UUCP lock file) and picocom (which keeps only a flock) against the mixer,
// velquor_ctl and the board's tap, in both orders. Whichever holds the port
// first keeps it; the other is refused and says so, and nothing of ours
// reaches a port that another program holds.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "platform/uucp_lock.h"
#include "tests/faults/mixer_run.h"
#include "tests/board/board_process.h"
#include "tests/ctl/ctl_process.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"

using velquor::test::PseudoTerminal;
using velquor::test::TChildProcess;

namespace {

constexpr int kHoldMs = 10000;
constexpr int kQuietMs = 200;
// The start of every command frame to address 0xF1: nothing of ours.
const std::string kOurFrameStart("\x1B\x00\xF1", 3);

// minicom keeps its lock file there, and so do ours.
bool LockFolderWritable() { return access(platform::UucpLockFolder().c_str(), W_OK) == 0; }

bool Installed(const char* Program) {
  return QProcess::execute("sh", {"-c", QString("command -v %1 >/dev/null").arg(Program)}) == 0;
}

// A terminal program on the device, with a terminal of its own (a second
// pseudo-terminal, which the test reads).
struct TOtherProgram {
  const char* Name;
  const char* Command;  // %1 is the device
  // What it prints when it finds the port taken.
  const char* RefusedText;
};

const TOtherProgram kOthers[] = {
    {"minicom", "minicom -D %1", "is locked"},
    {"picocom", "picocom -q %1", "FATAL"},
};

void StartOther(QProcess& Process, const TOtherProgram& Other, const std::string& Device, PseudoTerminal& Terminal) {
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert("TERM", "vt100");
  // Their refusals are read as they are written untranslated, whatever the
  // locale the suite runs in.
  Environment.insert("LC_ALL", "C");
  Environment.remove("LANGUAGE");
  Process.setProcessEnvironment(Environment);
  const QString Own = QString::fromStdString(Terminal.DevicePath());
  Process.setStandardInputFile(Own);
  Process.setStandardOutputFile(Own, QIODevice::Append);
  Process.setStandardErrorFile(Own, QIODevice::Append);
  // A session of its own, as from a terminal window: picocom, ending,
  // signals its whole process group.
  Process.setChildProcessModifier([] { setsid(); });
  const QStringList Words = QString(Other.Command).arg(QString::fromStdString(Device)).split(' ');
  Process.start(Words.front(), Words.mid(1));
}

// Ends the other program as a user does (SIGTERM), reading its terminal
// meanwhile so that it never waits to write; minicom removes its lock then.
void EndOther(QProcess& Process, PseudoTerminal& Terminal) {
  Process.terminate();
  QDeadlineTimer Deadline(kHoldMs);
  while (!Process.waitForFinished(50) && !Deadline.hasExpired()) Terminal.ReadUntilQuiet(10, 50);
  if (Process.state() != QProcess::NotRunning) {
    Process.kill();
    Process.waitForFinished();
  }
}

// A flock, or the exclusive flag that keeps a user who is not root out.
bool FlockHeld(const std::string& Device) {
  const int Fd = open(Device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return errno == EBUSY;
  const bool Held = flock(Fd, LOCK_EX | LOCK_NB) != 0;
  if (!Held) flock(Fd, LOCK_UN);
  close(Fd);
  return Held;
}

// Waits until some program holds Device by a live lock file or a flock.
bool WaitUntilHeld(const std::string& Device) {
  QDeadlineTimer Deadline(kHoldMs);
  while (platform::LiveUucpLockHolder(Device) == 0 && !FlockHeld(Device)) {
    if (Deadline.hasExpired()) return false;
    QThread::msleep(5);
  }
  return true;
}

// What one of our programs said when it tried to take the port.
struct TOurAttempt {
  bool Refused = false;
  std::string Said;
};

TOurAttempt CtlAttempt(const std::string& Device) {
  const auto Run = velquor::test::RunCtl({"--port", QString::fromStdString(Device), "mute on"});
  return {Run.Exit == 3, Run.Err.toStdString()};
}

TOurAttempt TapAttempt(const std::string& Device) {
  const auto Run = velquor::test::RunBoard({"--tap", QString::fromStdString(Device)});
  return {Run.Exit == 3 && Run.Out.isEmpty(), Run.Err.toStdString()};
}

TOurAttempt MixerAttempt(const std::string& Device) {
  TChildProcess Mixer(VELQUOR_FAULT_MIXER, {{"VELQUOR_SERIAL_PORTS", Device}, {"QT_QPA_PLATFORM", "offscreen"}});
  std::map<std::string, std::string> Report;
  EXPECT_TRUE(velquor::faults::ReadMixerReport(Mixer, Report, kHoldMs)) << "the mixer did not report its start-up";
  Mixer.WriteLine("quit");
  Mixer.Wait(kHoldMs);
  return {Report["open"] == "0" && Report["listed"].empty(), Report["message"]};
}

struct TOurProgram {
  const char* Name;
  TOurAttempt (*Attempt)(const std::string& Device);
};

const TOurProgram kOurs[] = {{"velquor_ctl", CtlAttempt}, {"velquor_board --tap", TapAttempt}, {"the mixer", MixerAttempt}};

TEST(PortSharing, OursAreRefusedWhileMinicomOrPicocomHoldsThePort) {
  if (!LockFolderWritable()) GTEST_SKIP() << "the lock folder " << platform::UucpLockFolder() << " is not writable here";
  for (const TOtherProgram& Other : kOthers) {
    SCOPED_TRACE(Other.Name);
    if (!Installed(Other.Name)) {
      ADD_FAILURE() << Other.Name << " is not installed (script/setup test installs it)";
      continue;
    }
    PseudoTerminal Board, Terminal;
    QProcess Holder;
    StartOther(Holder, Other, Board.DevicePath(), Terminal);
    ASSERT_TRUE(WaitUntilHeld(Board.DevicePath())) << Terminal.ReadUntilQuiet(kQuietMs);
    // minicom names itself in its lock file; picocom keeps no lock file.
    const pid_t LockHolder = platform::LiveUucpLockHolder(Board.DevicePath());
    for (const TOurProgram& Ours : kOurs) {
      SCOPED_TRACE(Ours.Name);
      Board.ReadUntilQuiet(kQuietMs);  // what the other program sent of its own
      const TOurAttempt Attempt = Ours.Attempt(Board.DevicePath());
      EXPECT_TRUE(Attempt.Refused) << Attempt.Said;
      const std::string InUse = LockHolder != 0
                                    ? "in use by another program (process " + std::to_string(LockHolder) + ")"
                                    : "in use by another program";
      EXPECT_NE(Attempt.Said.find(InUse), std::string::npos) << Attempt.Said;
      EXPECT_EQ(Board.ReadUntilQuiet(kQuietMs).find(kOurFrameStart), std::string::npos)
          << "our bytes reached a port that " << Other.Name << " holds";
    }
    EndOther(Holder, Terminal);
    EXPECT_EQ(platform::LiveUucpLockHolder(Board.DevicePath()), 0) << Other.Name << " kept its lock";
  }
}

// One of ours holding the port, until the object goes.
class TOurHolder {
public:
  TOurHolder(const char* Name, const std::string& Device) {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("QT_QPA_PLATFORM", "offscreen");
    Environment.insert("VELQUOR_SERIAL_PORTS", QString::fromStdString(Device));
    FProcess.setProcessEnvironment(Environment);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString Path = QString::fromStdString(Device);
    if (std::string(Name) == "velquor_ctl")
      velquor::test::StartCtl(FProcess, {"--port", Path, "wait 60000"});
    else if (std::string(Name) == "velquor_board --tap")
      velquor::test::StartBoard(FProcess, {"--tap", Path});
    else
      FProcess.start(VELQUOR_FAULT_MIXER, QStringList{});
  }
  ~TOurHolder() {
    FProcess.terminate();
    if (!FProcess.waitForFinished(kHoldMs)) FProcess.kill();
    FProcess.waitForFinished();
  }
  qint64 Pid() const { return FProcess.processId(); }

private:
  QProcess FProcess;
};

TEST(PortSharing, MinicomAndPicocomAreRefusedWhileOneOfOursHoldsThePort) {
  if (!LockFolderWritable()) GTEST_SKIP() << "the lock folder " << platform::UucpLockFolder() << " is not writable here";
  for (const TOurProgram& Ours : kOurs) {
    SCOPED_TRACE(Ours.Name);
    PseudoTerminal Board;
    TOurHolder Holder(Ours.Name, Board.DevicePath());
    // Ours holds the port once its lock file names it.
    QDeadlineTimer Deadline(kHoldMs);
    while (Holder.Pid() > 0 && platform::LiveUucpLockHolder(Board.DevicePath()) != Holder.Pid() &&
           !Deadline.hasExpired())
      QThread::msleep(5);
    ASSERT_GT(Holder.Pid(), 0) << Ours.Name << " ended before it held the port";
    ASSERT_EQ(platform::LiveUucpLockHolder(Board.DevicePath()), Holder.Pid()) << "our lock file does not name us";
    ASSERT_TRUE(FlockHeld(Board.DevicePath()));
    for (const TOtherProgram& Other : kOthers) {
      SCOPED_TRACE(Other.Name);
      if (!Installed(Other.Name)) {
        ADD_FAILURE() << Other.Name << " is not installed (script/setup test installs it)";
        continue;
      }
      PseudoTerminal Terminal;
      QProcess Process;
      StartOther(Process, Other, Board.DevicePath(), Terminal);
      std::string Said;
      QDeadlineTimer Deadline(kHoldMs);
      while (!Process.waitForFinished(50) && !Deadline.hasExpired()) Said += Terminal.ReadUntilQuiet(10, 50);
      const bool Ended = Process.state() == QProcess::NotRunning;
      Said += Terminal.ReadUntilQuiet(10, 100);
      if (!Ended) EndOther(Process, Terminal);
      EXPECT_TRUE(Ended) << Other.Name << " got the port: " << Said;
      EXPECT_NE(Process.exitCode(), 0) << Said;
      EXPECT_NE(Said.find(Other.RefusedText), std::string::npos) << Said;
    }
  }
}

}  // namespace
