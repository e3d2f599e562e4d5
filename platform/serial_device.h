// The serial rules of POSIX systems by device path, for the programs that
// are given a device rather than a port number (the board's tap, a device
// path on velquor_ctl's command line). win32::CreateFileA("COMn") is
// OpenSerialDevice on port n's device, so the mixer, velquor_ctl and the tap
// take, use and release a device in one way: win32::GetCommState,
// SetCommState, ReadFile, WriteFile and CloseHandle work on the handle
// returned here (win32_serial.h).
//
// Taking a device: before anything is opened for writing, its path must
// name a character device that is a terminal (asked of sysfs, or found by a
// read-only look where sysfs does not know the device) and is not the
// system console (system_console.h). Then it is opened read/write,
// non-blocking, without becoming the controlling terminal, close-on-exec;
// refused when it is the program's own terminal. For exclusive use it must
// have no running holder of its UUCP lock file (uucp_lock.h; by the name
// given and by the device's own name, links resolved) and no flock; then it
// is flocked, the device's lock file is made ours (where the lock folder
// lets us write; without one the flock and the exclusive flag still keep
// our programs and picocom out) and its exclusive flag (TIOCEXCL) is set.
// An exclusive flag that was set already while neither lock is held is a
// dead holder's, and is taken over. Releasing (CloseHandle) drains, puts
// back the settings of the open, clears the flag, closes and removes the
// lock file.
#pragma once

#include <string>
#include <sys/types.h>

#include "platform/win32_serial.h"

namespace platform {

// Opens Path under the rules above for reading and writing; Exclusive as
// CreateFileA's share mode 0. INVALID_HANDLE_VALUE with the reason in
// win32::GetLastError(): an errno value (EBUSY when another program holds
// it), kErrorNotASerialPort, kErrorOwnTerminal or kErrorSystemConsole.
win32::HANDLE OpenSerialDevice(const std::string& Path, bool Exclusive);

// The descriptor of a handle from OpenSerialDevice (non-blocking; for a
// program that waits on it in its own loop); -1 for the invalid handle.
int DescriptorOfHandle(win32::HANDLE Handle);

// The running process whose lock file made the last failed open on this
// thread EBUSY; 0 when it was another kind of hold (a flock, an exclusive
// flag) or the open did not fail that way.
pid_t LastLockHolder();

// For the side that keeps a pseudo-terminal's device open (the virtual
// board): Fd is its own descriptor of the device at Path. When the device's
// exclusive flag is set and no running program holds its flock or its lock
// file, the holder died without releasing it: the flag is cleared, so that
// a user who is not root can open the device again. True when it cleared
// the flag.
bool ClearStaleExclusiveFlag(int Fd, const std::string& Path);

}  // namespace platform
