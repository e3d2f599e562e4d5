/*
 * Reads a descriptor's termios and compares two readings field by field, since memcmp over the
 * whole struct could also compare padding.
 */
#include "tests/support/terminal_settings.h"

#include <cstring>

namespace velquor::test {

termios TerminalSettings(int Fd) {
  termios settings{};
  // Two failed reads therefore compare equal in SameTerminalSettings.
  if (tcgetattr(Fd, &settings) != 0) settings = termios{};
  return settings;
}

bool SameTerminalSettings(const termios& A, const termios& B) {
  return A.c_iflag == B.c_iflag && A.c_oflag == B.c_oflag && A.c_cflag == B.c_cflag && A.c_lflag == B.c_lflag &&
         std::memcmp(A.c_cc, B.c_cc, sizeof A.c_cc) == 0 && cfgetispeed(&A) == cfgetispeed(&B) &&
         cfgetospeed(&A) == cfgetospeed(&B);
}

}  // namespace velquor::test
