// Runs the real velquor_board binary for the tests, on Qt's offscreen
// platform, either to completion (decoding a capture) or alongside the test
// (the live board), reading what it prints.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include "tests/support/program_run.h"

namespace velquor::test {

using BoardRun = ProgramRun;

// Runs velquor_board with Arguments, Input on its standard input, to its end.
BoardRun RunBoard(const QStringList& Arguments, const QByteArray& Input = {});
// Runs the shell command Script to its end, with the board's binary as $0
// and Arguments as $1...: for what a QStringList cannot say (a file name
// that is not UTF-8, a closed standard input).
BoardRun RunBoardInShell(const QString& Script, const QStringList& Arguments = {});
// Starts velquor_board with Arguments; false if it did not start.
bool StartBoard(QProcess& Board, const QStringList& Arguments);
// Reads Board's standard output into Seen until it holds Text (true) or
// TimeoutMs pass (false).
bool WaitForOutput(QProcess& Board, QByteArray& Seen, const QByteArray& Text, int TimeoutMs = 10000);

}  // namespace velquor::test
