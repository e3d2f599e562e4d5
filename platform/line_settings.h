// The line that every program of ours runs a board's port with, as changes
// to a settings record that GetCommState filled: the rate given, 8 data
// bits, no parity, one stop bit, software flow control off both ways (on a
// binary line XON/XOFF handling would pause the output or swallow payload
// bytes), the error, end-of-file and event characters off; every other
// field (hardware flow control among them) as the driver had it. The mixer's
// port (ComSetBaudRate) and the board's tap both apply it with SetCommState,
// which checks that every setting took. Plain C++, on every system.
#pragma once

#include "platform/win32_serial.h"

namespace platform {

// The flow-control characters left in the record. Windows refuses settings
// in which the two are equal, even with software flow control off.
constexpr char kLineXonChar = 0x11;
constexpr char kLineXoffChar = 0x13;

void ApplyLineSettings(win32::DCB& Dcb, win32::DWORD BaudRate);

}  // namespace platform
