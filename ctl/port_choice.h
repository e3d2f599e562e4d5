// Which serial port velquor_ctl opens. "COMn" (any case) or "n" is port n of
// the mixer's own port table. A device path is the port that stands for it in
// that table, or else the device itself, opened by the same rules as the
// mixer's ports (on POSIX systems; on Windows a port is COMn). Relies on
// platform/port_table for the table; reads, never changes, the environment.
#pragma once

#include <string>

// The port to open: a number (1 to 255) of the table, or a device path.
struct TPortChoice {
  int Number = 0;      // 0 when Device is given
  std::string Device;  // an absolute path; empty when Number is given
};

// Port := the port that Text names; a relative device path is made absolute.
// False, Error the reason and Port unchanged, for a malformed port number or
// a device path that this system does not open (on Windows a port is COMn).
bool ChoosePort(const std::string& Text, TPortChoice& Port, std::string& Error);
