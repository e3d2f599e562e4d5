/*
 * Starts the board in one of two ways. Runs to the end share RunToEnd, which sets the environment,
 * starts the program, sends the input and lets FinishProgram collect the result; a live board is
 * only started, and the caller then follows it with WaitForOutput.
 */
#include "tests/board/board_process.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

namespace velquor::test {

namespace {
constexpr int RunTimeoutMs = 30000;
constexpr int ReadSliceMs = 100;

// Has to come before start, since a process takes its environment when it is launched.
void Prepare(QProcess& Board) {
  QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
  Environment.insert("QT_QPA_PLATFORM", "offscreen");
  Board.setProcessEnvironment(Environment);
}

BoardRun RunToEnd(const QString& Program, const QStringList& Arguments, const QByteArray& Input) {
  QProcess Board;
  Prepare(Board);
  Board.start(Program, Arguments);
  if (!Board.waitForStarted()) return NotStarted(Board);
  Board.write(Input);
  return FinishProgram(Board, RunTimeoutMs);
}
}  // namespace

BoardRun RunBoard(const QStringList& Arguments, const QByteArray& Input) {
  return RunToEnd(VELQUOR_BOARD_BIN, Arguments, Input);
}

BoardRun RunBoardInShell(const QString& Script, const QStringList& Arguments) {
  return RunToEnd("/bin/sh", QStringList{"-c", Script, VELQUOR_BOARD_BIN} + Arguments, {});
}

bool StartBoard(QProcess& Board, const QStringList& Arguments) {
  Prepare(Board);
  Board.start(VELQUOR_BOARD_BIN, Arguments);
  return Board.waitForStarted();
}

// Seen keeps what earlier calls read, so text already in it matches at once. Output is read before
// the deadline is checked, so text that came in the last slice still counts.
bool WaitForOutput(QProcess& Board, QByteArray& Seen, const QByteArray& Text, int TimeoutMs) {
  QDeadlineTimer Deadline(TimeoutMs);
  for (;;) {
    Seen += Board.readAllStandardOutput();
    if (Seen.contains(Text)) return true;
    if (Deadline.hasExpired() || Board.state() == QProcess::NotRunning) return false;
    Board.waitForReadyRead(ReadSliceMs);
  }
}

}  // namespace velquor::test
