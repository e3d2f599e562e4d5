// The pseudo-terminal of the Windows tests under Wine: made by the Linux port
// server (wine_port_server.h), whose connection is the far end. Closing the
// connection makes the server close the master, so the device hangs up.
#include "tests/support/pseudo_terminal.h"

#include <winsock2.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "tests/support/deadline.h"
#include "tests/support/wine_port_server.h"

namespace velquor::test {

namespace {
using Clock = DeadlineClock;

// True when the socket has bytes (or its end) within ms milliseconds.
bool Readable(std::uintptr_t socket, int ms) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<SOCKET>(socket), &set);
  timeval wait{ms / 1000, (ms % 1000) * 1000};
  return select(0, &set, nullptr, nullptr, &wait) == 1;
}
}  // namespace

namespace {

// The device of a new pseudo-terminal that the server makes on Socket
// ("pty" or "stalled-pty"); throws, the socket closed, when it makes none.
std::string AskForTerminal(std::uintptr_t Socket, const char* Request) {
  std::string Device = AskPortServer(Socket, Request);
  if (Device.rfind("/dev/", 0) != 0) {
    DisconnectFromPortServer(Socket);
    throw std::runtime_error("no pseudo-terminal available: " + Device);
  }
  return Device;
}

}  // namespace

PseudoTerminal::PseudoTerminal() : FFarEnd(ConnectToPortServer()), FOpen(true) {
  FDevicePath = AskForTerminal(FFarEnd, "pty");
}

PseudoTerminal::PseudoTerminal(Stalled) : FFarEnd(ConnectToPortServer()), FOpen(true) {
  FDevicePath = AskForTerminal(FFarEnd, "stalled-pty");
}

PseudoTerminal::~PseudoTerminal() { CloseFarEnd(); }

void PseudoTerminal::CloseFarEnd() {
  if (!FOpen) return;
  // The server hangs the device up when it sees the end of our bytes, then
  // closes its side: waiting for that makes the hang-up done on return, as
  // closing a master is on POSIX systems.
  shutdown(static_cast<SOCKET>(FFarEnd), SD_SEND);
  char discarded[4096];
  while (Readable(FFarEnd, 5000) && recv(static_cast<SOCKET>(FFarEnd), discarded, sizeof discarded, 0) > 0) {
  }
  DisconnectFromPortServer(FFarEnd);
  FOpen = false;
}

std::string PseudoTerminal::ReadUntilQuiet(int quiet_ms, int total_ms) {
  std::string data;
  const auto deadline = Clock::now() + std::chrono::milliseconds(total_ms);
  while (FOpen && Readable(FFarEnd, std::min(quiet_ms, MillisecondsLeft(deadline)))) {
    char buffer[4096];
    int n = recv(static_cast<SOCKET>(FFarEnd), buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

std::string PseudoTerminal::ReadAllWritten(int quiet_ms) { return ReadUntilQuiet(quiet_ms, 60000); }

std::string PseudoTerminal::ReadExactly(std::size_t n, int total_ms) {
  std::string data;
  const auto deadline = Clock::now() + std::chrono::milliseconds(total_ms);
  while (FOpen && data.size() < n && Readable(FFarEnd, MillisecondsLeft(deadline))) {
    char buffer[4096];
    int want = static_cast<int>(std::min(sizeof buffer, n - data.size()));
    int got = recv(static_cast<SOCKET>(FFarEnd), buffer, want, 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

bool PseudoTerminal::Write(const std::string& data) {
  std::size_t done = 0;
  while (FOpen && done < data.size()) {
    int n = send(static_cast<SOCKET>(FFarEnd), data.data() + done, static_cast<int>(data.size() - done), 0);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return done == data.size();
}

}  // namespace velquor::test
