/*
 * Drives child programs through QProcess with its blocking waits, so no event loop is needed.
 * FinishProgram takes a process that the caller has started and collects its result at the end,
 * while TChildProcess starts its own and exchanges lines with it. Both kill a child that outlasts
 * its time and then wait once more, so that it is really gone on return.
 */
#include "tests/support/program_run.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>
#include <QString>
#include <stdexcept>

namespace velquor::test {

namespace {
constexpr int kStartMs = 30000;
}  // namespace

ProgramRun FinishProgram(QProcess& Program, int TimeoutMs) {
  // Gives the child end of file on its standard input; a program that reads until then would
  // otherwise run into the timeout.
  Program.closeWriteChannel();
  ProgramRun Run;
  if (!Program.waitForFinished(TimeoutMs)) {
    Run.Failure = "still running after " + std::to_string(TimeoutMs) + " ms, killed (" +
                  Program.errorString().toStdString() + ")";
    Program.kill();
    Program.waitForFinished();
    // Out and Err stay empty on this path; output printed before the kill is not handed over.
    return Run;
  }
  Run.Exit = Program.exitStatus() == QProcess::NormalExit ? Program.exitCode() : -1;
  if (Program.exitStatus() != QProcess::NormalExit)
    Run.Failure = "crashed (exit code " + std::to_string(Program.exitCode()) + ")";
  Run.Out = Program.readAllStandardOutput();
  Run.Err = Program.readAllStandardError();
  return Run;
}

ProgramRun NotStarted(const QProcess& Program) {
  ProgramRun Run;
  Run.Failure = "did not start: " + Program.errorString().toStdString();
  return Run;
}

TChildProcess::TChildProcess(const std::string& Program,
                             const std::vector<std::pair<std::string, std::string>>& Environment,
                             const QStringList& Arguments) {
  QProcessEnvironment Variables = QProcessEnvironment::systemEnvironment();
  // A variable given here replaces an inherited one of the same name.
  for (const auto& [Name, Value] : Environment)
    Variables.insert(QString::fromStdString(Name), QString::fromStdString(Value));
  FProcess.setProcessEnvironment(Variables);
  FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  FProcess.start(QString::fromStdString(Program), Arguments);
  if (!FProcess.waitForStarted(kStartMs)) throw std::runtime_error("cannot start " + Program);
}

TChildProcess::~TChildProcess() {
  // A zero timeout makes Wait kill a child that is still running.
  if (FProcess.state() != QProcess::NotRunning) Wait(0);
}

bool TChildProcess::WriteLine(const std::string& Line) {
  if (FProcess.state() != QProcess::Running) return false;
  const QByteArray Text = QByteArray::fromStdString(Line + "\n");
  if (FProcess.write(Text) != Text.size()) return false;
  // write() only fills QProcess's buffer; without an event loop, these waits are what moves the
  // bytes into the pipe.
  while (FProcess.bytesToWrite() > 0)
    if (!FProcess.waitForBytesWritten(kStartMs)) return false;
  return true;
}

bool TChildProcess::ReadLine(std::string& Line, int TimeoutMs) {
  Line.clear();
  const QDeadlineTimer Deadline(TimeoutMs);
  // A wake-up may bring only part of a line, so the loop goes on until a newline is there. All
  // waits share one deadline, so a child that trickles bytes cannot extend it. On failure a
  // partial line stays buffered for the next call.
  while (!FProcess.canReadLine()) {
    if (Deadline.hasExpired() || !FProcess.waitForReadyRead(static_cast<int>(Deadline.remainingTime()))) {
      if (FProcess.canReadLine()) break;
      return false;
    }
  }
  QByteArray Text = FProcess.readLine();
  if (Text.endsWith('\n')) Text.chop(1);
  Line = Text.toStdString();
  return true;
}

int TChildProcess::Wait(int TimeoutMs) {
  // waitForFinished also returns false for a process that has already ended, so without the state
  // check its real exit code would be lost as -1.
  if (FProcess.state() != QProcess::NotRunning && !FProcess.waitForFinished(TimeoutMs)) {
    FProcess.kill();
    FProcess.waitForFinished(-1);
    return -1;
  }
  return FProcess.exitStatus() == QProcess::NormalExit ? FProcess.exitCode() : -1;
}

pid_t TChildProcess::Pid() const {
  // Check for -1 before passing this to kill(), where -1 addresses every process the caller may
  // signal.
  return FProcess.state() == QProcess::NotRunning ? -1 : static_cast<pid_t>(FProcess.processId());
}

}  // namespace velquor::test
