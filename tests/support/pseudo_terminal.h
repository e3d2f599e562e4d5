// A real pseudo-terminal for tests: the program under test opens the device
// path (the far end of a serial cable), the test reads and writes the other
// side. No mock of the port anywhere. The test also holds the device open
// itself, as a real serial device exists whether or not a program has it
// open: the program closing its port never hangs up the line, and the test
// can look at the device's settings at any time (DeviceFd). Under Wine the
// pseudo-terminal comes from the Linux port server (wine_port_server.h) and
// the far end is its connection; there are no descriptors to hand out there.
#pragma once

#include <cstdint>
#include <string>

namespace velquor::test {

class PseudoTerminal {
public:
  // Opens a new pseudo-terminal (openpty); throws std::runtime_error, with
  // nothing left open, when the system has none.
  PseudoTerminal();
  // A far end that never reads, as a board that has stopped: the line fills
  // up and the device then takes no more bytes. On POSIX systems any far end
  // reads only when the test asks it to; under Wine the server leaves this
  // one unread.
  struct Stalled {};
  explicit PseudoTerminal(Stalled);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The device that the program under test opens, for example /dev/pts/7.
  const std::string& DevicePath() const { return FDevicePath; }

  // Everything that arrives until the line has been quiet for quiet_ms
  // (or until total_ms have passed).
  std::string ReadUntilQuiet(int quiet_ms = 100, int total_ms = 5000);
  // Every byte that writes to the device which have returned have sent, with
  // no wait on a clock: a read of the far end that finds nothing first moves
  // what the kernel still holds on the way, so reading until nothing comes
  // gets them all. Under Wine, where the port server relays the bytes in its
  // own time, what arrives until the line has been quiet for quiet_ms.
  std::string ReadAllWritten(int quiet_ms = 150);
  // Exactly n bytes, or fewer if total_ms pass first.
  std::string ReadExactly(std::size_t n, int total_ms = 5000);
  // Sends bytes towards the program under test; returns false on failure.
  bool Write(const std::string& data);
  // Closes the test's side and its hold on the device, as if the cable were
  // pulled: the device's every descriptor then fails with EIO.
  void CloseFarEnd();
#ifndef _WIN32
  int MasterFd() const { return FMaster; }
  // The test's own descriptor of the device (never read or written by the
  // test support); -1 after CloseFarEnd.
  int DeviceFd() const { return FDevice; }
#endif

private:
#ifdef _WIN32
  std::uintptr_t FFarEnd = 0;
  bool FOpen = false;
#else
  int FMaster = -1;
  int FDevice = -1;
#endif
  std::string FDevicePath;
};

}  // namespace velquor::test
