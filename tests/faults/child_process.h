// A real child process that a test talks to by lines: its standard input and
// output are pipes, its environment is this process's plus the variables
// given. Every wait has a deadline; a child still running when the object is
// destroyed is killed, so no test can leave one behind or wait on a hung one.
// POSIX only (fork, exec, poll).
#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace velquor::faults {

class TChildProcess {
public:
  // Starts Program with the extra Environment; throws std::runtime_error,
  // with nothing left open, when it cannot be started.
  TChildProcess(const std::string& Program, const std::vector<std::pair<std::string, std::string>>& Environment);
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
  pid_t Pid() const { return FPid; }

private:
  pid_t FPid = -1;
  int FInput = -1;   // the child's standard input
  int FOutput = -1;  // the child's standard output
  std::string FPending;
};

}  // namespace velquor::faults
