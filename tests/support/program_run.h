// The tests' one way of running a real program in a child process, with
// QProcess: either to its end, for its exit status and everything it
// printed (ProgramRun), or alongside the test, talked to by lines
// (TChildProcess). Every wait has a deadline; a child still running when its
// object is destroyed is killed, so no test can leave one behind or wait on
// a hung one.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace velquor::test {

struct ProgramRun {
  int Exit = -1;  // -1: did not start, did not end in time, or crashed
  QByteArray Out;
  QByteArray Err;
  std::string Failure;  // which of those, for a test's message; empty when it ended
};

// Closes Program's standard input and waits for it to end; after TimeoutMs
// it is killed and Exit stays -1.
ProgramRun FinishProgram(QProcess& Program, int TimeoutMs);
// What a test tells when Program did not start at all.
ProgramRun NotStarted(const QProcess& Program);

// A child that the test talks to by lines: its standard input and output
// are pipes, its standard error is the test's own, its environment is this
// process's plus the variables given.
class TChildProcess {
public:
  // Starts Program with Arguments and the extra Environment; throws
  // std::runtime_error when it cannot be started.
  TChildProcess(const std::string& Program, const std::vector<std::pair<std::string, std::string>>& Environment,
                const QStringList& Arguments = {});
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // False when the child no longer reads.
  bool WriteLine(const std::string& Line);
  // The next line of the child's output without its newline; false (Line
  // empty) when none came within TimeoutMs or the output ended.
  bool ReadLine(std::string& Line, int TimeoutMs);
  // Waits for the child to end; its exit code, or -1 when it was killed by a
  // signal or did not end within TimeoutMs (it is killed then).
  int Wait(int TimeoutMs);
  // The child's process id, for sending it signals; -1 once it has ended.
  pid_t Pid() const;

private:
  QProcess FProcess;
};

}  // namespace velquor::test
