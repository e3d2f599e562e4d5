// The serial calls on Windows: each one is kernel32's own. The header keeps
// <windows.h> out (its macros would rename our names), so this file checks,
// before including it, that every type, constant and record of the header is
// the same as Win32's, and converts between the two where C++ sees two types.
// Two things are added: the port's time-outs, set at open, so that a device
// that stops taking bytes fails a write instead of holding the program for as
// long as it stalls; and overlapped I/O on a port opened for reading and
// writing (overlapped_port.h), so that the event loop can wait for its next
// byte, while ReadFile and WriteFile still return once they are done and a
// read takes what is there without waiting.
#include "platform/win32_serial.h"

#include <cstddef>

#include "platform/overlapped_port.h"
#include "platform/port_errors.h"

namespace {

// The header's values, taken before <windows.h> turns these names into macros.
struct TOurValues {
  win32::DWORD GenericRead = win32::GENERIC_READ, GenericWrite = win32::GENERIC_WRITE;
  win32::DWORD OpenExisting = win32::OPEN_EXISTING, AttributeNormal = win32::FILE_ATTRIBUTE_NORMAL;
  win32::BYTE Parities[5] = {win32::NOPARITY, win32::ODDPARITY, win32::EVENPARITY, win32::MARKPARITY,
                             win32::SPACEPARITY};
  win32::BYTE StopBits[3] = {win32::ONESTOPBIT, win32::ONE5STOPBITS, win32::TWOSTOPBITS};
  win32::DWORD Dtr[3] = {win32::DTR_CONTROL_DISABLE, win32::DTR_CONTROL_ENABLE, win32::DTR_CONTROL_HANDSHAKE};
  win32::DWORD Rts[3] = {win32::RTS_CONTROL_DISABLE, win32::RTS_CONTROL_ENABLE, win32::RTS_CONTROL_HANDSHAKE};
};
constexpr TOurValues Ours;
constexpr std::size_t OurDcbSize = sizeof(win32::DCB);
constexpr std::size_t OurDcbByteSize = offsetof(win32::DCB, ByteSize);
constexpr std::size_t OurDcbXonChar = offsetof(win32::DCB, XonChar);
constexpr std::size_t OurDcbEnd = offsetof(win32::DCB, wReserved1);
constexpr std::size_t OurComstatSize = sizeof(win32::COMSTAT);
constexpr std::size_t OurComstatInQue = offsetof(win32::COMSTAT, cbInQue);

}  // namespace

#include <windows.h>

#include <cstring>

static_assert(Ours.GenericRead == GENERIC_READ && Ours.GenericWrite == GENERIC_WRITE);
static_assert(Ours.OpenExisting == OPEN_EXISTING && Ours.AttributeNormal == FILE_ATTRIBUTE_NORMAL);
static_assert(Ours.Parities[0] == NOPARITY && Ours.Parities[1] == ODDPARITY && Ours.Parities[2] == EVENPARITY &&
              Ours.Parities[3] == MARKPARITY && Ours.Parities[4] == SPACEPARITY);
static_assert(Ours.StopBits[0] == ONESTOPBIT && Ours.StopBits[1] == ONE5STOPBITS && Ours.StopBits[2] == TWOSTOPBITS);
static_assert(Ours.Dtr[0] == DTR_CONTROL_DISABLE && Ours.Dtr[1] == DTR_CONTROL_ENABLE &&
              Ours.Dtr[2] == DTR_CONTROL_HANDSHAKE);
static_assert(Ours.Rts[0] == RTS_CONTROL_DISABLE && Ours.Rts[1] == RTS_CONTROL_ENABLE &&
              Ours.Rts[2] == RTS_CONTROL_HANDSHAKE);
static_assert(sizeof(win32::BOOL) == sizeof(::BOOL) && sizeof(win32::DWORD) == sizeof(::DWORD) &&
              sizeof(win32::WORD) == sizeof(::WORD) && sizeof(win32::BYTE) == sizeof(::BYTE));
static_assert(OurDcbSize == sizeof(::DCB) && OurDcbByteSize == offsetof(::DCB, ByteSize) &&
              OurDcbXonChar == offsetof(::DCB, XonChar) && OurDcbEnd == offsetof(::DCB, wReserved1));
static_assert(OurComstatSize == sizeof(::COMSTAT) && OurComstatInQue == offsetof(::COMSTAT, cbInQue));

namespace {

// A write may take this long per byte beyond the no-progress limit: some
// eleven times a byte's time on the line at 115200 baud, so that a device
// that drains at the line's pace never runs into the limit.
constexpr ::DWORD kWriteMsPerByte = 1;

// How long the wait for the next byte runs before it starts again (Windows
// ends it then; Wine's waits on).
constexpr ::DWORD kByteWaitMs = 60 * 60 * 1000;

// A read returns at once with the bytes waiting, or, with none, once the next
// one has come (the wait for the next byte: overlapped_port.h, which asks no
// more than waits otherwise); a write fails once the device has taken no byte
// of it for the no-progress limit, as on POSIX systems (Windows counts the
// whole write, so the limit grows with its length).
void SetPortTimeouts(::HANDLE handle) {
  ::COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = kByteWaitMs;
  timeouts.WriteTotalTimeoutMultiplier = kWriteMsPerByte;
  timeouts.WriteTotalTimeoutConstant = static_cast<::DWORD>(platform::kNoProgressSeconds) * 1000;
  // A device that is no serial port has no time-outs to set.
  const ::DWORD saved = ::GetLastError();
  ::SetCommTimeouts(handle, &timeouts);
  ::SetLastError(saved);
}

}  // namespace

namespace win32 {

HANDLE CreateFileA(const char* fileName, DWORD desiredAccess, DWORD shareMode, void* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile) {
  // A port opened for reading or writing is read and written overlapped; a
  // probe (no access) is only opened and closed.
  const bool port = desiredAccess != 0;
  const ::HANDLE handle = ::CreateFileA(
      fileName, desiredAccess, shareMode, static_cast<LPSECURITY_ATTRIBUTES>(securityAttributes), creationDisposition,
      flagsAndAttributes | (port ? FILE_FLAG_OVERLAPPED : 0), templateFile);
  if (handle == INVALID_HANDLE_VALUE || !port) return handle;
  SetPortTimeouts(handle);
  if (!platform::overlapped::Adopt(handle)) {
    const ::DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    ::SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  return handle;
}

BOOL CloseHandle(HANDLE handle) {
  platform::overlapped::Release(handle);
  return ::CloseHandle(handle);
}

BOOL GetCommState(HANDLE handle, DCB* dcb) {
  ::DCB record;
  std::memcpy(&record, dcb, sizeof record);
  if (!::GetCommState(handle, &record)) return FALSE;
  std::memcpy(dcb, &record, sizeof record);
  return TRUE;
}

BOOL SetCommState(HANDLE handle, DCB* dcb) {
  ::DCB record;
  std::memcpy(&record, dcb, sizeof record);
  return ::SetCommState(handle, &record);
}

BOOL ClearCommError(HANDLE handle, DWORD* errors, COMSTAT* stat) {
  return platform::overlapped::BytesWaiting(handle, errors, stat);
}

// The serial module reads and writes its port only (overlapped); the buffer
// and count are what the caller gave, the record of an overlapped call is our
// own.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD toRead, DWORD* read, void*) {
  return platform::overlapped::Read(handle, buffer, toRead, read);
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD toWrite, DWORD* written, void*) {
  DWORD done = 0;
  BOOL ok = platform::overlapped::Write(handle, buffer, toWrite, &done);
  if (written) *written = done;
  // A write that ran out of time ends with fewer bytes taken, which Windows
  // counts as success, or with a time-out error: either is the device
  // taking no bytes.
  const ::DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
  if ((ok && done < toWrite) || error == ERROR_TIMEOUT || error == ERROR_SEM_TIMEOUT) {
    ::SetLastError(static_cast<::DWORD>(platform::kErrorNoProgress));
    ok = FALSE;
  }
  return ok;
}

DWORD GetLastError() { return ::GetLastError(); }

void SetLastError(DWORD error) { ::SetLastError(error); }

}  // namespace win32

namespace platform {

// A port handle is no descriptor; its next byte is waited for by an event.
int ReadableDescriptor(win32::HANDLE) { return -1; }

win32::HANDLE StartReadableWait(win32::HANDLE Handle) { return overlapped::StartWait(Handle); }

}  // namespace platform
