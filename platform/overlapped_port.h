// A Windows serial port handle opened for overlapped I/O, so that the event
// loop can wait for the port's next byte instead of looking at it on a timer,
// while every read and write still completes before its call returns, as the
// serial module expects.
//
// Principles of operation. Windows has no descriptor of a port to watch, and
// its event wait (WaitCommEvent) is not waited on: under Wine it polls the
// line from a thread of its own every millisecond, and on a pseudo-terminal it
// ends at once. What both wait on without a poll is a read. So the wait for
// the next byte is a read of one byte, with the port's time-outs set so that
// it waits until one comes (win32_serial_win32.cpp). That byte is kept here:
// the next ClearCommError counts it among the bytes waiting and the next
// ReadFile hands it over first, so the callers see the stream as the line
// brought it. Only one read runs at a time: a read cancels the wait first
// (taking the byte that came, if one did). A read asks the driver for no more
// than waits, so it never waits on the line. Used by win32_serial_win32.cpp
// only, on the caller's thread; <windows.h> stays out of this header.
#pragma once

#include "platform/win32_serial.h"

namespace platform::overlapped {

// Takes on handle, just opened with FILE_FLAG_OVERLAPPED; false (reason in
// GetLastError) when its events cannot be made.
bool Adopt(win32::HANDLE handle);
// Ends the wait, if one runs, and forgets handle; before it is closed.
void Release(win32::HANDLE handle);
// True for a handle taken on by Adopt.
bool IsAdopted(win32::HANDLE handle);

// ClearCommError, the kept byte counted among the bytes waiting.
win32::BOOL BytesWaiting(win32::HANDLE handle, win32::DWORD* errors, win32::COMSTAT* stat);
// The kept byte, then at most what waits of the rest of toRead; never waits
// for the line.
win32::BOOL Read(win32::HANDLE handle, void* buffer, win32::DWORD toRead, win32::DWORD* read);
// WriteFile, until it has completed.
win32::BOOL Write(win32::HANDLE handle, const void* data, win32::DWORD toWrite, win32::DWORD* written);
// See platform::StartReadableWait.
win32::HANDLE StartWait(win32::HANDLE handle);

}  // namespace platform::overlapped
