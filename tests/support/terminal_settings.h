// A terminal's settings as a program sees them, for tests that check what a
// port did to a device: whether two readings are the same in every field a
// program can set (modes, special characters, speeds).
#pragma once

#include <termios.h>

namespace velquor::test {

// The settings of the terminal Fd; all zero when it has none.
termios TerminalSettings(int Fd);
bool SameTerminalSettings(const termios& A, const termios& B);

}  // namespace velquor::test
