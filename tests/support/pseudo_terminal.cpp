/*
 * Opens a pseudo-terminal and plays its far end through the master side, while the code under test
 * opens the device by its path. The object holds a descriptor for each side until CloseFarEnd,
 * which the destructor also calls. The read methods differ in when they stop: after a silence,
 * when nothing is waiting, or at a byte count. They report a timeout or a closed line only by
 * returning what they have so far.
 */
#include "tests/support/pseudo_terminal.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

#include "tests/support/deadline.h"

namespace velquor::test {

namespace {
using Clock = DeadlineClock;
}  // namespace

// The tag only selects this constructor; the set-up is the same.
PseudoTerminal::PseudoTerminal(Stalled) : PseudoTerminal() {}

PseudoTerminal::PseudoTerminal() {
  int master = -1, device = -1;
  if (openpty(&master, &device, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("no pseudo-terminal available");
  char name[128];
  const bool named = ttyname_r(device, name, sizeof name) == 0;
  // A child started by a test would otherwise inherit both descriptors and hold the line open
  // after CloseFarEnd.
  const bool closeOnExec = fcntl(master, F_SETFD, FD_CLOEXEC) == 0 && fcntl(device, F_SETFD, FD_CLOEXEC) == 0;
  // The destructor does not run when the constructor throws, so both descriptors are closed by
  // hand here.
  if (!named || !closeOnExec) {
    close(device);
    close(master);
    throw std::runtime_error(named ? "pseudo-terminal cannot be kept from child processes"
                                   : "pseudo-terminal has no name");
  }
  FMaster = master;
  FDevice = device;
  FDevicePath = name;
}

PseudoTerminal::~PseudoTerminal() { CloseFarEnd(); }

void PseudoTerminal::CloseFarEnd() {
  if (FDevice >= 0) close(FDevice);
  if (FMaster >= 0) close(FMaster);
  // Makes a second call harmless, and the loops below take a negative FMaster as closed.
  FDevice = FMaster = -1;
}

std::string PseudoTerminal::ReadUntilQuiet(int quiet_ms, int total_ms) {
  std::string data;
  const auto deadline = Clock::now() + std::chrono::milliseconds(total_ms);
  while (FMaster >= 0) {
    // The shorter limit wins: with quiet_ms 50 and 30 ms left until the deadline, the poll waits
    // 30 ms.
    int wait = std::min(quiet_ms, MillisecondsLeft(deadline));
    pollfd p{FMaster, POLLIN, 0};
    int ready = poll(&p, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(p.revents & POLLIN)) break;
    char buffer[4096];
    ssize_t n = read(FMaster, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // EIO: nobody holds the device now
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

std::string PseudoTerminal::ReadAllWritten(int) {
  std::string data;
  if (FMaster < 0) return data;
  const int flags = fcntl(FMaster, F_GETFL);
  // Without this the read after the last byte would block instead of failing with EAGAIN, which is
  // what ends the loop. The old flags are restored afterwards because the mode belongs to the open
  // descriptor, not to this call.
  fcntl(FMaster, F_SETFL, flags | O_NONBLOCK);
  char buffer[4096];
  for (ssize_t got; (got = read(FMaster, buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      data.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;  // EAGAIN: nothing is left on the way; EIO: nobody holds the device
  }
  fcntl(FMaster, F_SETFL, flags);
  return data;
}

std::string PseudoTerminal::ReadExactly(std::size_t n, int total_ms) {
  std::string data;
  const auto deadline = Clock::now() + std::chrono::milliseconds(total_ms);
  while (FMaster >= 0 && data.size() < n) {
    pollfd p{FMaster, POLLIN, 0};
    // The deadline covers all pieces together; once it has passed the wait is 0, which still picks
    // up bytes already there.
    int ready = poll(&p, 1, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(p.revents & POLLIN)) break;
    char buffer[4096];
    // Asks for no more than is missing, so later bytes stay in the terminal for the next read:
    // with n 10 and 7 held, it asks for 3.
    std::size_t want = std::min(sizeof buffer, n - data.size());
    ssize_t got = read(FMaster, buffer, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  return data;
}

bool PseudoTerminal::Write(const std::string& data) {
  std::size_t done = 0;
  while (FMaster >= 0 && done < data.size()) {
    // The terminal may take only part of the data, so the next round goes on from done. There is
    // no deadline here.
    ssize_t n = write(FMaster, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return done == data.size();
}

}  // namespace velquor::test
