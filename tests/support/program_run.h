// The end of a program that a test started with QProcess: its exit status
// and everything it printed, for the helpers that run the real binaries.
#pragma once

#include <QByteArray>
#include <QProcess>

namespace velquor::test {

struct ProgramRun {
  int Exit = -1;  // -1: did not start, did not end in time, or crashed
  QByteArray Out;
  QByteArray Err;
};

// Closes Program's standard input and waits for it to end; after TimeoutMs
// it is killed and Exit stays -1.
ProgramRun FinishProgram(QProcess& Program, int TimeoutMs);

}  // namespace velquor::test
