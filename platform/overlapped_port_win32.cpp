// The overlapped port handles of overlapped_port.h: what each one keeps (the
// waiting read of one byte and the byte it brought) and the reads and writes
// that wait for their own completion.
#include "platform/overlapped_port.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct TPort {
  HANDLE IoEvent = nullptr;    // for the read or write that the call waits for
  HANDLE WaitEvent = nullptr;  // set once the waiting read has ended
  OVERLAPPED Wait{};           // the waiting read, while Waiting
  bool Waiting = false;
  bool Failed = false;  // a waiting read failed: the line is gone
  bool Held = false;    // Byte came and has not been read yet
  char Byte = 0;
  ~TPort() {
    if (IoEvent) ::CloseHandle(IoEvent);
    if (WaitEvent) ::CloseHandle(WaitEvent);
  }
};

std::mutex PortsLock;
std::map<HANDLE, std::unique_ptr<TPort>> Ports;

TPort* Find(HANDLE handle) {
  std::lock_guard<std::mutex> guard(PortsLock);
  auto found = Ports.find(handle);
  return found == Ports.end() ? nullptr : found->second.get();
}

// The result of an overlapped call ok that may still be running: waits for it.
BOOL Complete(HANDLE handle, OVERLAPPED& io, BOOL ok, DWORD& done) {
  if (ok || ::GetLastError() != ERROR_IO_PENDING) return ok;
  return ::GetOverlappedResult(handle, &io, &done, TRUE);
}

// Takes in the waiting read once it has ended; with cancel, ends it first.
// The caller's last error stays as it was.
void Settle(HANDLE handle, TPort& port, bool cancel) {
  if (!port.Waiting) return;
  const DWORD saved = ::GetLastError();
  if (cancel) ::CancelIoEx(handle, &port.Wait);
  DWORD got = 0;
  if (::GetOverlappedResult(handle, &port.Wait, &got, cancel ? TRUE : FALSE)) {
    port.Waiting = false;
    port.Held = got == 1;
  } else if (::GetLastError() != ERROR_IO_INCOMPLETE) {
    port.Waiting = false;
    port.Failed = ::GetLastError() != ERROR_OPERATION_ABORTED;
  }
  ::SetLastError(saved);
}

}  // namespace

namespace platform::overlapped {

bool Adopt(win32::HANDLE handle) {
  auto port = std::make_unique<TPort>();
  port->IoEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  port->WaitEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!port->IoEvent || !port->WaitEvent) return false;
  std::lock_guard<std::mutex> guard(PortsLock);
  Ports[handle] = std::move(port);
  return true;
}

void Release(win32::HANDLE handle) {
  if (TPort* port = Find(handle)) Settle(handle, *port, true);
  std::lock_guard<std::mutex> guard(PortsLock);
  Ports.erase(handle);
}

bool IsAdopted(win32::HANDLE handle) { return Find(handle) != nullptr; }

win32::BOOL BytesWaiting(win32::HANDLE handle, win32::DWORD* errors, win32::COMSTAT* stat) {
  TPort* port = Find(handle);
  if (port) Settle(handle, *port, false);
  DWORD found = 0;
  COMSTAT counts{};
  const BOOL ok = ::ClearCommError(handle, &found, &counts);
  if (ok && port && port->Held) ++counts.cbInQue;
  if (errors) *errors = found;
  // The same record (checked in win32_serial_win32.cpp).
  if (stat) std::memcpy(stat, &counts, sizeof counts);
  return ok;
}

win32::BOOL Read(win32::HANDLE handle, void* buffer, win32::DWORD toRead, win32::DWORD* read) {
  TPort* port = Find(handle);
  char* bytes = static_cast<char*>(buffer);
  DWORD done = 0;
  if (read) *read = 0;
  if (!port) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // No read runs beside the waiting one, which would take the line's bytes
  // in its own order.
  Settle(handle, *port, true);
  if (toRead > 0 && port->Held) {
    bytes[done++] = port->Byte;
    port->Held = false;
  }
  if (done < toRead) {
    // A read of more than waits would wait on the line for the rest (Wine's
    // does, whatever the time-outs say).
    DWORD errors = 0;
    COMSTAT counts{};
    if (!::ClearCommError(handle, &errors, &counts)) {
      if (read) *read = done;
      return FALSE;
    }
    const DWORD ask = std::min<DWORD>(toRead - done, counts.cbInQue);
    if (ask > 0) {
      OVERLAPPED io{};
      io.hEvent = port->IoEvent;
      DWORD got = 0;
      const BOOL ok = Complete(handle, io, ::ReadFile(handle, bytes + done, ask, &got, &io), got);
      done += got;
      if (!ok) {
        if (read) *read = done;
        return FALSE;
      }
    }
  }
  if (read) *read = done;
  return TRUE;
}

win32::BOOL Write(win32::HANDLE handle, const void* data, win32::DWORD toWrite, win32::DWORD* written) {
  TPort* port = Find(handle);
  if (written) *written = 0;
  if (!port) {
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  OVERLAPPED io{};
  io.hEvent = port->IoEvent;
  DWORD done = 0;
  const BOOL ok = Complete(handle, io, ::WriteFile(handle, data, toWrite, &done, &io), done);
  if (written) *written = done;
  return ok;
}

win32::HANDLE StartWait(win32::HANDLE handle) {
  TPort* port = Find(handle);
  if (!port) return nullptr;
  Settle(handle, *port, false);
  if (port->Failed) return nullptr;
  if (port->Held || port->Waiting) return port->WaitEvent;
  const DWORD saved = ::GetLastError();
  port->Wait = OVERLAPPED{};
  port->Wait.hEvent = port->WaitEvent;
  DWORD got = 0;
  if (::ReadFile(handle, &port->Byte, 1, &got, &port->Wait)) {
    // Done at once: a byte was there. A read that ends at once without one
    // would end so every time (no serial port, its time-outs not taken).
    port->Held = got == 1;
    port->Failed = !port->Held;
    ::SetEvent(port->WaitEvent);
  } else if (::GetLastError() == ERROR_IO_PENDING) {
    port->Waiting = true;
  } else {
    port->Failed = true;
  }
  ::SetLastError(saved);
  return port->Failed ? nullptr : port->WaitEvent;
}

}  // namespace platform::overlapped
