// One port, two serial programs: Debian's own minicom (which keeps only a
// UUCP lock file) and picocom (which keeps only a flock) against the mixer,
// velquor_ctl and the board's tap, in both orders. Whichever holds the port
// first keeps it; the other is refused and says so, and nothing of ours
// reaches a port that another program holds. A program counts as holding the
// port once it says so (its bytes on the line, its ready line); the test
// never takes a lock itself, so that it cannot refuse the program it waits
// for, and it runs with a lock folder of its own (private_lock_folder.h).
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/uucp_lock.h"
#include "tests/faults/mixer_run.h"
#include "tests/faults/private_lock_folder.h"
#include "tests/board/board_process.h"
#include "tests/ctl/ctl_process.h"
#include "tests/support/program_run.h"
#include "tests/support/pseudo_terminal.h"

using velquor::test::PseudoTerminal;
using velquor::test::TChildProcess;

namespace {

// The longest wait for a program to take the port or to end: far beyond
// what a loaded machine needs, and only ever reached by a failure.
constexpr int kHoldMs = 30000;
constexpr int kQuietMs = 200;
// The start of every command frame to address 0xF1: nothing of ours.
const std::string kOurFrameStart("\x1B\x00\xF1", 3);

// minicom keeps its lock file there, and so do ours.
bool LockFolderWritable() { return access(platform::UucpLockFolder().c_str(), W_OK) == 0; }

// Each test's programs share a lock folder of their own where the system
// allows it; otherwise they share the machine's, and the log says so.
void IsolateLockFolder() {
  std::string Why;
  if (!velquor::faults::UseLockFolderOfOurOwn(Why))
    std::cerr << "port sharing: the machine's lock folder is shared with other programs (" << Why << ")\n";
}

bool Installed(const char* Program) {
  return QProcess::execute("sh", {"-c", QString("command -v %1 >/dev/null").arg(Program)}) == 0;
}

// A terminal program on the device, with a terminal of its own (a second
// pseudo-terminal, which the test reads).
struct TOtherProgram {
  const char* Name;
  const char* Command;  // %1 is the device
  // What it prints once it has the port, and when it finds the port taken.
  const char* ReadyText;
  const char* RefusedText;
};

const TOtherProgram kOthers[] = {
    {"minicom", "minicom -D %1", "Welcome to minicom", "is locked"},
    {"picocom", "picocom %1", "Terminal ready", "FATAL"},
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

// The pid of the process that holds a flock on Device, read from the
// kernel's table of locks (taking the flock to see would refuse the holder
// that is just taking it); 0 when there is none.
pid_t FlockHolder(const std::string& Device) {
  struct stat Info {};
  if (stat(Device.c_str(), &Info) != 0) return 0;
  char Id[64];
  std::snprintf(Id, sizeof Id, "%02x:%02x:%llu", major(Info.st_dev), minor(Info.st_dev),
                static_cast<unsigned long long>(Info.st_ino));
  // "1: FLOCK  ADVISORY  WRITE 4242 00:1e:4 0 EOF"
  std::ifstream Locks("/proc/locks");
  for (std::string Line; std::getline(Locks, Line);) {
    std::istringstream Words(Line);
    std::string Number, Kind, Mode, Access, File;
    pid_t Pid = 0;
    if (Words >> Number >> Kind >> Mode >> Access >> Pid >> File && Kind == "FLOCK" && File == Id) return Pid;
  }
  return 0;
}

// Whether Device's exclusive flag is set: a user who is not root cannot even
// open it then, root reads the flag.
bool ExclusiveFlagSet(const std::string& Device) {
  const int Fd = open(Device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return errno == EBUSY;
  int Exclusive = 0;
  const bool Set = ioctl(Fd, TIOCGEXCL, &Exclusive) == 0 && Exclusive != 0;
  close(Fd);
  return Set;
}

// Waits until the other program says on its terminal that it has the port;
// what it said so far.
std::string WaitUntilReady(const TOtherProgram& Other, QProcess& Process, PseudoTerminal& Terminal, bool& Ready) {
  std::string Said;
  QDeadlineTimer Deadline(kHoldMs);
  while (!(Ready = Said.find(Other.ReadyText) != std::string::npos) && Process.state() != QProcess::NotRunning &&
         !Deadline.hasExpired())
    Said += Terminal.ReadUntilQuiet(10, 50);
  return Said;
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
  IsolateLockFolder();
  for (const TOtherProgram& Other : kOthers) {
    SCOPED_TRACE(Other.Name);
    if (!Installed(Other.Name)) {
      ADD_FAILURE() << Other.Name << " is not installed (script/setup test installs it)";
      continue;
    }
    PseudoTerminal Board, Terminal;
    QProcess Holder;
    StartOther(Holder, Other, Board.DevicePath(), Terminal);
    bool Ready = false;
    const std::string Said = WaitUntilReady(Other, Holder, Terminal, Ready);
    ASSERT_TRUE(Ready) << Other.Name << " did not take the port: " << Said;
    // minicom names itself in its lock file; picocom keeps a flock only.
    const pid_t LockHolder = platform::LiveUucpLockHolder(Board.DevicePath());
    if (std::string(Other.Name) == "minicom")
      ASSERT_EQ(LockHolder, Holder.processId()) << "minicom's lock file does not name it";
    else
      ASSERT_EQ(FlockHolder(Board.DevicePath()), Holder.processId()) << "picocom holds no flock";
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
  TOurHolder(const char* Name, const std::string& Device) : FName(Name) {
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    Environment.insert("QT_QPA_PLATFORM", "offscreen");
    Environment.insert("VELQUOR_SERIAL_PORTS", QString::fromStdString(Device));
    FProcess.setProcessEnvironment(Environment);
    FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString Path = QString::fromStdString(Device);
    if (FName == "velquor_ctl")
      velquor::test::StartCtl(FProcess, {"--port", Path, "mute on, wait 60000"});
    else if (FName == "velquor_board --tap")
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

  // Waits until it holds the port for good: velquor_ctl and the mixer once
  // their frames reach the board (the mixer opens every port once while it
  // lists them, and lets go again), the tap once it prints the device it
  // made for the mixer. What it said or sent meanwhile.
  std::string WaitUntilHolding(PseudoTerminal& Board, bool& Holding) {
    std::string Seen;
    QDeadlineTimer Deadline(kHoldMs);
    Holding = false;
    while (!Holding && FProcess.state() != QProcess::NotRunning && !Deadline.hasExpired()) {
      if (FName == "velquor_board --tap") {
        FProcess.waitForReadyRead(50);
        Seen += FProcess.readAllStandardOutput().toStdString();
        Holding = Seen.rfind("/dev/", 0) == 0 && Seen.find('\n') != std::string::npos;
      } else {
        Seen += Board.ReadUntilQuiet(10, 50);
        Holding = Seen.find(kOurFrameStart) != std::string::npos;
      }
    }
    return Seen;
  }

private:
  std::string FName;
  QProcess FProcess;
};

TEST(PortSharing, MinicomAndPicocomAreRefusedWhileOneOfOursHoldsThePort) {
  if (!LockFolderWritable()) GTEST_SKIP() << "the lock folder " << platform::UucpLockFolder() << " is not writable here";
  IsolateLockFolder();
  for (const TOurProgram& Ours : kOurs) {
    SCOPED_TRACE(Ours.Name);
    PseudoTerminal Board;
    TOurHolder Holder(Ours.Name, Board.DevicePath());
    bool Holding = false;
    const std::string Seen = Holder.WaitUntilHolding(Board, Holding);
    ASSERT_TRUE(Holding) << Ours.Name << " did not take the port: " << Seen;
    // All three of our locks: the lock file, the flock and the exclusive flag.
    ASSERT_EQ(platform::LiveUucpLockHolder(Board.DevicePath()), Holder.Pid()) << "our lock file does not name us";
    ASSERT_EQ(FlockHolder(Board.DevicePath()), Holder.Pid()) << "we hold no flock";
    ASSERT_TRUE(ExclusiveFlagSet(Board.DevicePath()));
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
