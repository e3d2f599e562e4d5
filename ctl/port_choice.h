// Which serial port velquor_ctl opens. "COMn" (any case) or "n" is port n of
// the mixer's own port table. A device path is the port that stands for it in
// that table; when none does, this run's table is made of that one path
// (VELQUOR_SERIAL_PORTS in this process's environment), so that the device
// is COM1 and is opened exactly as the mixer opens its ports. Relies on
// platform/port_table for the table.
#pragma once

#include <string>

// Number := the port to open (1 to 255). False, Error the reason, Number
// unchanged and the environment untouched, for a malformed port number, a
// device path that a port table cannot hold (one with ':'), or one that
// this system's table does not take (on Windows a port is COMn).
bool ChoosePort(const std::string& Text, int& Number, std::string& Error);
