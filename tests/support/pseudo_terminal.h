// A real pseudo-terminal for tests: the program under test opens the device
// path (the far end of a serial cable), the test reads and writes the other
// side. No mock of the port anywhere.
#pragma once

#include <string>

namespace velquor::test {

class PseudoTerminal {
public:
  // Opens a new pseudo-terminal; throws std::runtime_error when the system has none.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The device that the program under test opens, for example /dev/pts/7.
  const std::string& DevicePath() const { return FDevicePath; }

  // Everything that arrives until the line has been quiet for quiet_ms
  // (or until total_ms have passed).
  std::string ReadUntilQuiet(int quiet_ms = 100, int total_ms = 5000);
  // Exactly n bytes, or fewer if total_ms pass first.
  std::string ReadExactly(std::size_t n, int total_ms = 5000);
  // Sends bytes towards the program under test; returns false on failure.
  bool Write(const std::string& data);
  // Closes the test's side, as if the cable were pulled.
  void CloseFarEnd();
  int MasterFd() const { return FMaster; }

private:
  int FMaster = -1;
  std::string FDevicePath;
};

}  // namespace velquor::test
