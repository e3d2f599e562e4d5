// Reasons of our own for a failed port call, beside the system's error codes
// that GetLastError() reports. Each has bit 29 set, which Windows reserves
// for an application's own codes, so none can be taken for a system code
// there or for an errno value on POSIX systems. The serial module and the
// POSIX stand-in set them; the words for them are here, for the port
// messages (port_table.h) and for callers' messages of their own.
#pragma once

#include <string>

namespace platform {

// The device is a file, a directory, a socket, a FIFO or a device that is no
// terminal (/dev/null, /dev/zero): nothing to send frames to.
constexpr unsigned long kErrorNotASerialPort = 0x20000001ul;
// The terminal that this program runs in (its controlling terminal, or the
// one on its standard input or output).
constexpr unsigned long kErrorOwnTerminal = 0x20000002ul;
// The kernel's console (system_console.h), which is never a serial port of ours.
constexpr unsigned long kErrorSystemConsole = 0x20000005ul;
// The pseudo-terminal multiplexer (/dev/ptmx): each open makes a new
// pseudo-terminal that nothing is connected to.
constexpr unsigned long kErrorTerminalMaker = 0x20000006ul;
// /dev/tty in a program that has no controlling terminal for it to stand for.
constexpr unsigned long kErrorNoOwnTerminal = 0x20000007ul;
// The device opened but did not take the line settings (115200 8N1).
constexpr unsigned long kErrorSettingsRefused = 0x20000003ul;
// The device took no byte of a write for kNoProgressSeconds.
constexpr unsigned long kErrorNoProgress = 0x20000004ul;

// How long a write on POSIX systems waits for the device to take a byte.
constexpr int kNoProgressSeconds = 2;

// The words for one of the codes above, without a final full stop ("is not
// a serial port"); empty for any other code.
std::string DescribeOwnError(unsigned long Code);

// The reason alone, for a message of the caller's own ("writing to COM1
// failed: ..."): the codes above in our words (DescribeOwnError), any other
// in the system's; no final full stop.
std::string DescribeReason(unsigned long lastError);

// "The connection to <Subject> was lost: <reason>." for the port messages of
// both systems; Code is GetLastError() after the write that failed.
std::string DescribeLoss(const std::string& Subject, unsigned long Code);

}  // namespace platform
