// A stop while velquor_ctl still waits for its script: a FIFO that no one
// has opened yet, a FIFO whose writer keeps it open, standard input that
// stays open. The stop ends the run at once with 128 + the signal, and
// nothing reaches the device, not even the commands that had come already.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/ctl/ctl_process.h"
#include "tests/support/hex_bytes.h"
#include "tests/support/process_status.h"
#include "tests/support/pseudo_terminal.h"

using namespace velquor::test;

namespace {

constexpr int kQuietMs = 200;
constexpr int kStopMs = 5000;

bool WaitUntilCatching(qint64 Pid, int Signal) {
  QDeadlineTimer Deadline(kStopMs);
  while (!velquor::faults::CatchesSignal(Pid, Signal)) {
    if (Deadline.hasExpired()) return false;
    QThread::msleep(2);
  }
  return true;
}

enum class TSource { FifoWithoutWriter, FifoHeldOpen, StandardInputHeldOpen };

struct TWaitCase {
  const char* Name;
  TSource Source;
  int Signal;
};

TEST(CtlStop, AStopWhileTheScriptIsAwaitedEndsTheRunAtOnceAndSendsNothing) {
  const TWaitCase Cases[] = {
      {"SIGINT, a FIFO without a writer", TSource::FifoWithoutWriter, SIGINT},
      {"SIGTERM, a FIFO without a writer", TSource::FifoWithoutWriter, SIGTERM},
      {"SIGTERM, a FIFO whose writer keeps it open", TSource::FifoHeldOpen, SIGTERM},
      {"SIGHUP, a FIFO whose writer keeps it open", TSource::FifoHeldOpen, SIGHUP},
      {"SIGINT, standard input kept open", TSource::StandardInputHeldOpen, SIGINT},
  };
  PseudoTerminal Board;
  const QString Device = QString::fromStdString(Board.DevicePath());
  for (const TWaitCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    QTemporaryDir Folder;
    const std::string Fifo = Folder.filePath("script").toStdString();
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    const bool FromStandardInput = Case.Source == TSource::StandardInputHeldOpen;
    QProcess Ctl;
    ASSERT_TRUE(StartCtl(Ctl, {"--port", Device, "--script", FromStandardInput ? "-" : QString::fromStdString(Fifo)}));
    int Writer = -1;
    if (Case.Source == TSource::FifoHeldOpen) {
      Writer = open(Fifo.c_str(), O_WRONLY | O_CLOEXEC);  // waits for velquor_ctl to open it for reading
      ASSERT_GE(Writer, 0);
      ASSERT_EQ(write(Writer, "mute on\n", 8), 8);
    }
    if (FromStandardInput) {
      Ctl.write("mute on\n");
      ASSERT_TRUE(Ctl.waitForBytesWritten(kStopMs));
    }
    ASSERT_TRUE(WaitUntilCatching(Ctl.processId(), Case.Signal));
    ASSERT_EQ(kill(static_cast<pid_t>(Ctl.processId()), Case.Signal), 0);
    // Standard input stays open: the run must end without it.
    EXPECT_TRUE(Ctl.waitForFinished(kStopMs)) << "the stop did not end the wait for the script";
    if (Ctl.state() != QProcess::NotRunning) {
      Ctl.kill();
      Ctl.waitForFinished();
    }
    if (Writer >= 0) close(Writer);
    EXPECT_EQ(Ctl.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(Ctl.exitCode(), 128 + Case.Signal);
    EXPECT_EQ(Ctl.readAllStandardError().toStdString(),
              "velquor_ctl: stopped by signal " + std::to_string(Case.Signal) + " before anything was sent.\n");
    EXPECT_EQ(Hex(Board.ReadUntilQuiet(kQuietMs)), "") << "bytes went out after the stop";
  }
}

}  // namespace
