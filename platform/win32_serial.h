// The operating-system serial calls that the serial port module is written
// against, under their Win32 names, in namespace win32.
//
// Principles of operation. On Windows win32_serial_win32.cpp forwards each
// call to kernel32 and changes nothing of what the driver does but the
// port's time-outs, which CreateFileA sets at open (a read returns at once
// with the bytes waiting; a write fails with kErrorNoProgress once the device
// has taken none for the no-progress limit, a millisecond a byte added), and
// that it opens a port for overlapped I/O, so that StartReadableWait below
// can wait for its next byte; ReadFile and WriteFile still return once they
// are done, with the results of the synchronous calls; the types, the constants and the settings record below
// are Win32's own, field for field (checked there when it is compiled), so
// that <windows.h>, whose macros (CreateWindow, NOPARITY, ...) would rename
// our own names, stays out of every header.
// On POSIX systems win32_serial_posix.cpp implements the same calls over
// termios, so that serial/ reads like it runs on one system; the calls that
// the serial module relies on hold the same promises on both. A handle is
// one open terminal device. Every call runs on the caller's thread and
// returns within bounded time: a read or write waits for the device for at
// most kNoProgressSeconds (port_errors.h) without a byte moving, however long
// the whole transfer takes. A failure is a FALSE (or INVALID_HANDLE_VALUE)
// result with the reason in GetLastError(): an errno value, or one of our
// own codes in port_errors.h, which the port messages (port_table.h) put in
// words for the user.
//
// POSIX stand-in, per call:
//   CreateFileA("COMn" or "\\.\COMn", ...)  opens the device that port n stands for in the
//       port table (port_table.h), and CreateFileA("/dev/...") the device at
//       that absolute path, by the serial rules of serial_device.h:
//       read/write, no controlling terminal, close-on-exec, exclusive
//       (TIOCEXCL, a non-blocking flock and a UUCP lock file, so a second
//       open from this or another process, minicom and picocom included,
//       fails), and notes the device's settings to put them back at close.
//       Only a terminal device is a port, checked before it is opened for
//       writing: anything else (a file, a directory, a socket, a FIFO,
//       /dev/null) gives kErrorNotASerialPort, the kernel's console
//       kErrorSystemConsole, and the terminal this program runs in
//       kErrorOwnTerminal, all before anything is written to or changed on
//       it. Returns INVALID_HANDLE_VALUE for those, for a name that is
//       neither COMn nor an absolute path, a port number without a device,
//       or a device that is missing, busy (EBUSY) or cannot be opened.
//   CloseHandle       lets the device send what it still holds (dropped when
//                     the device has stalled), puts back the settings that it
//                     had at open, clears its exclusive flag, closes it and
//                     removes its lock file; FALSE when the handle is not
//                     open.
//   GetCommState      fills a DCB from the device's termios; FALSE (DCB left
//                     unchanged) when the device is not a terminal.
//   SetCommState      makes the line byte-transparent (raw, no echo, no CR/NL
//                     translation, no signal characters, receiver on, carrier
//                     ignored) at the DCB's rate, size, parity and stop bits;
//                     a zero special character is disabled; flow control as
//                     the DCB says. Refuses, as Windows does, a DCB whose
//                     XonChar equals its XoffChar. Reads the settings back:
//                     FALSE, with the device as it was, when it is not a
//                     terminal or any one setting did not take
//                     (kErrorSettingsRefused).
//   ClearCommError    errors = 0, cbInQue = bytes waiting; FALSE when the
//                     count cannot be read.
//   ReadFile          reads exactly the count asked for; FALSE with *read =
//                     bytes that came when the device fails or sends nothing
//                     for the no-progress limit.
//   WriteFile         hands every byte to the driver before it returns,
//                     resuming after interruptions; FALSE, *written = bytes
//                     taken, when the device has gone away (EIO) or has taken
//                     no byte for the no-progress limit (kErrorNoProgress).
//                     Never raises SIGPIPE.
//   GetLastError, SetLastError   the reason of the last failure, per thread.
#pragma once

#include <cstdint>

namespace win32 {

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using HANDLE = void*;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr BYTE NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2, MARKPARITY = 3, SPACEPARITY = 4;
constexpr BYTE ONESTOPBIT = 0, ONE5STOPBITS = 1, TWOSTOPBITS = 2;
constexpr DWORD DTR_CONTROL_DISABLE = 0, DTR_CONTROL_ENABLE = 1, DTR_CONTROL_HANDSHAKE = 2;
constexpr DWORD RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2;

// The Win32 settings record, field for field.
struct DCB {
  DWORD DCBlength;
  DWORD BaudRate;
  DWORD fBinary : 1;
  DWORD fParity : 1;
  DWORD fOutxCtsFlow : 1;
  DWORD fOutxDsrFlow : 1;
  DWORD fDtrControl : 2;
  DWORD fDsrSensitivity : 1;
  DWORD fTXContinueOnXoff : 1;
  DWORD fOutX : 1;
  DWORD fInX : 1;
  DWORD fErrorChar : 1;
  DWORD fNull : 1;
  DWORD fRtsControl : 2;
  DWORD fAbortOnError : 1;
  DWORD fDummy2 : 17;
  WORD wReserved;
  WORD XonLim;
  WORD XoffLim;
  BYTE ByteSize;
  BYTE Parity;
  BYTE StopBits;
  char XonChar;
  char XoffChar;
  char ErrorChar;
  char EofChar;
  char EvtChar;
  WORD wReserved1;
};

struct COMSTAT {
  DWORD fFlags;
  DWORD cbInQue;
  DWORD cbOutQue;
};

// The handle value that stands for "no device" (Win32's INVALID_HANDLE_VALUE).
inline HANDLE const kInvalidHandle = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL CloseHandle(HANDLE handle);
BOOL GetCommState(HANDLE handle, DCB* dcb);
BOOL SetCommState(HANDLE handle, DCB* dcb);
BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* stat);
BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void* overlapped);
// The reason of the last failed call on this thread: Windows' error code or,
// on POSIX systems, an errno value; or one of the codes of port_errors.h.
DWORD GetLastError();
void SetLastError(DWORD error);

}  // namespace win32

namespace platform {

// A descriptor of the open port Handle that turns readable when bytes arrive
// (and when the line hangs up), for an event loop to watch instead of looking
// at the port on a timer: on POSIX systems the device's own descriptor; -1 on
// Windows, whose port handles are not waited on that way, and for the invalid
// handle. Reading stays ReadFile's.
int ReadableDescriptor(win32::HANDLE Handle);

// Where the port has no such descriptor (Windows): starts a wait for the next
// byte on the open port Handle, unless one runs, and returns its event, which
// is set once a byte has come (at once when one is there) or the wait has
// ended without one; each call after the event was set starts the next wait.
// The byte that ended the wait is kept for ClearCommError to count and
// ReadFile to hand over first, so the stream stays as the line brought it.
// nullptr on POSIX systems, for a handle that is no open port, and once a
// wait has failed (the line hung up or broke): the port is then looked at on a
// timer instead.
win32::HANDLE StartReadableWait(win32::HANDLE Handle);

}  // namespace platform
