// A program of the benchmarks' own run beside them on pipes: lines to its
// standard input, lines from its standard output, each read with a limit, so
// that a benchmark can drive another process (velquor_bench_midi_peer) and
// read the times it reports. Ends when destroyed: its standard input is
// closed and it is waited for. POSIX.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace velquor::bench {

class TPeerProcess {
public:
  // Arguments[0] is the program's path.
  explicit TPeerProcess(std::vector<std::string> Arguments);
  ~TPeerProcess();
  TPeerProcess(const TPeerProcess&) = delete;
  TPeerProcess& operator=(const TPeerProcess&) = delete;

  void WriteLine(const std::string& Line);
  // The next line, or empty when none comes within Limit.
  std::string ReadLine(std::chrono::milliseconds Limit);
  // The number after Word in the next line, when that line begins with it.
  std::optional<long long> Read(const std::string& Word, std::chrono::milliseconds Limit);

private:
  pid_t FPid = -1;
  int FIn = -1;
  int FOut = -1;
  std::string FBuffer;
};

}  // namespace velquor::bench
