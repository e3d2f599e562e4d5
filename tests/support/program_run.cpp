#include "tests/support/program_run.h"

namespace velquor::test {

ProgramRun FinishProgram(QProcess& Program, int TimeoutMs) {
  Program.closeWriteChannel();
  ProgramRun Run;
  if (!Program.waitForFinished(TimeoutMs)) {
    Program.kill();
    Program.waitForFinished();
    return Run;
  }
  Run.Exit = Program.exitStatus() == QProcess::NormalExit ? Program.exitCode() : -1;
  Run.Out = Program.readAllStandardOutput();
  Run.Err = Program.readAllStandardError();
  return Run;
}

}  // namespace velquor::test
