// The lock files by which serial programs on a POSIX system tell each other
// that a device is taken (minicom relies on nothing else): a file
// LCK..<name> in the system's lock folder that holds the holder's pid as ten
// characters and a newline. <name> is formed as minicom forms it: the path
// after "/dev/" with every '/' made '_' (/dev/pts/5 gives LCK..pts_5), the
// last part of any other path. A lock whose pid is no running process
// (gone, or a zombie that nobody has reaped) is stale and is replaced; so is
// one whose process, as far as /proc lets us see, no longer has the device
// open (it kept its lock when the device went away, and a new device now has
// the name) once the lock is more than half a second old, or at once when
// the device was made after the lock was written. A lock dated in the future
// (a clock set wrong) counts as old.
// Plain POSIX; no Qt.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// The folder of the lock files: /run/lock, or /var/lock where /run/lock is
// missing.
std::string UucpLockFolder();

// "LCK..pts_5" for "/dev/pts/5".
std::string UucpLockName(const std::string& DevicePath);

// The lock file's path: UucpLockFolder()/UucpLockName(DevicePath).
std::string UucpLockPath(const std::string& DevicePath);

// The pid of a running process that holds DevicePath's lock file; 0 when
// there is no lock file, it cannot be read, or its holder is not running.
pid_t LiveUucpLockHolder(const std::string& DevicePath);

enum class TUucpLockResult {
  Taken,        // the lock file holds our pid now
  HeldBy,       // a running process holds it: Holder is its pid
  NotWritable,  // the lock folder does not let us write (nothing created)
};

// Takes DevicePath's lock file for this process: created with our pid when
// there is none, put in place of a stale one. Never touches a live holder's
// file. Holder is set for HeldBy, 0 otherwise.
TUucpLockResult TakeUucpLock(const std::string& DevicePath, pid_t& Holder);

// Removes DevicePath's lock file if it holds this process's pid; leaves any
// other holder's file alone.
void ReleaseUucpLock(const std::string& DevicePath);

}  // namespace platform
