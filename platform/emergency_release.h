// What a stop signal's handler puts back by itself when the program is held
// up on its way out and a later stop ends it at once (stop_signals.h): the
// settings that each open port had at open and its lock file. The serial
// stand-in notes each port here when it opens it and forgets it when it
// closes it; the handler's part uses only async-signal-safe calls on a
// fixed table, filled before the port is used. POSIX; no Qt.
#pragma once

#include <string>
#include <termios.h>

namespace platform {

// Notes the open port Fd, the settings it had at open, and LockPath, the
// lock file that this process took for it (empty when none). A port beyond
// the table's room (more than 8 open at once) is not noted.
void NoteOpenPort(int Fd, const termios& AtOpen, const std::string& LockPath);

// Forgets Fd, before the regular close puts its settings back.
void ForgetOpenPort(int Fd);

// Async-signal-safe: every noted port gets the settings it had at open, and
// its lock file goes when it still holds this process's pid.
void ReleaseOpenPortsNow();

}  // namespace platform
