// The kernel's console: the terminals that the kernel writes its messages
// to and that a login may run on (console=ttyS0 makes the first serial port
// one). Such a device is never a serial port of ours: it is not listed and
// an open of it is refused, as the program's own terminal is. The kernel
// names them in /proc/consoles (each with its major:minor) and in
// /sys/class/tty/console/active (by name, "tty0" standing for the virtual
// console in front); /dev/console and /dev/tty0 are consoles as well.
// Read afresh on every call; plain POSIX, Linux's files where they exist.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Where the kernel tells its consoles; tests pass files of their own.
struct TConsoleSources {
  std::string Consoles = "/proc/consoles";
  std::string Active = "/sys/class/tty/console/active";
  std::string TtyClass = "/sys/class/tty";
};

// True when the character device Device (a st_rdev) is a system console.
bool IsSystemConsole(dev_t Device, const TConsoleSources& Sources = {});

// True when Path is a character device that is a system console; false for
// anything else, a missing path included. Nothing is opened.
bool IsSystemConsolePath(const std::string& Path, const TConsoleSources& Sources = {});

}  // namespace platform
