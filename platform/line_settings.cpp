/*
 * Overwrites only the rate, framing, software flow control and special characters, so Dcb must
 * already hold the port's current settings.
 */
#include "platform/line_settings.h"

namespace platform {

void ApplyLineSettings(win32::DCB& Dcb, win32::DWORD BaudRate) {
  Dcb.BaudRate = BaudRate;
  Dcb.ByteSize = 8;
  Dcb.Parity = win32::NOPARITY;
  Dcb.StopBits = win32::ONESTOPBIT;
  Dcb.fOutX = 0;
  Dcb.fInX = 0;
  Dcb.XonChar = kLineXonChar;
  Dcb.XoffChar = kLineXoffChar;
  Dcb.ErrorChar = 0;
  Dcb.EofChar = 0;
  Dcb.EvtChar = 0;
}

}  // namespace platform
