// Which device each serial port number stands for.
//
// On Windows port n is the device COMn itself, and only the COM ports that
// Windows has are in the table (each found by an open for no access, which
// reads and changes nothing; one in use by a program counts). On POSIX
// systems the variable VELQUOR_SERIAL_PORTS, when set, is the whole table:
// device paths separated by ':', the k-th path standing for port k (an empty
// entry leaves that number without a device). When it is not set, the table
// is built from the kernel's tty class (/sys/class/tty): every tty with a
// device behind it (USB serial of any driver, ACM, Bluetooth rfcomm, built-in
// UARTs whose hardware exists, not the placeholders that many PCs list),
// USB-attached devices first, then the rest, each in name order (ttyUSB2
// before ttyUSB10), the kernel's console left out (system_console.h). So a
// board on a USB adapter is COM1.
//
// The table is taken once per listing of the ports (TakePortTable) and kept
// until the next, so that the device a port is opened as is the device the
// listing showed, even when an adapter is plugged in between.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Where the POSIX table is read from when VELQUOR_SERIAL_PORTS is not set:
// the kernel's tty class and the folder of the device files. Tests give
// folders of their own.
struct TPortTableSources {
  std::string TtyClass = "/sys/class/tty";
  std::string Devices = "/dev";
};

// Takes the table afresh (the variable, or the devices present now) and
// keeps it for PortDevicePath. The port listing calls it while no port is
// open; on Windows, whose table is the system's names, it does nothing.
void TakePortTable();

// The device path of port `number` (1-based) in the kept table (taken first
// if it never was); empty when the number has no device. VELQUOR_SERIAL_PORTS
// is read on every call.
std::string PortDevicePath(int number);

// From now on the table is read from Sources (tests only).
void UsePortTableSources(const TPortTableSources& Sources);

// Whether `text` names a device by its path rather than a port number: on
// POSIX systems an absolute path, which CreateFileA opens by the same rules
// as a port; never on Windows, where a port is COMn.
bool IsDevicePath(const std::string& text);

// The serial devices that Sources name, in the order in which they get port
// numbers when VELQUOR_SERIAL_PORTS is not set: Sources.Devices + "/" + the
// tty's name. Empty on Windows.
std::vector<std::string> SerialDevicesIn(const TPortTableSources& Sources);

// What the port dialog shows for port `number` beside its item: on Windows
// the port's name in Device Manager, the system's device information
// ("USB Serial Port (COM3)"), or "COMn" where the system has none; on POSIX
// systems its device path (PortDevicePath). Reads without opening anything.
std::string PortDisplayName(int number);

// The highest port number there is: port numbers are 8-bit.
constexpr int kLastPortNumber = 255;

// The numbers of the ports that exist now, ascending, none above
// kLastPortNumber; whether each can be opened is for the caller to find out.
// On Windows the COM ports in the system's lists of serial ports (the device
// map of serial ports, which their drivers keep, and the DOS device names),
// read without opening any device; the thread's last error is left as it
// was. On POSIX systems the numbers of the port table that stand for a
// device.
std::vector<int> ExistingPortNumbers();

// A sentence for the user on why the last port open failed (lastError is
// GetLastError() after the failed open), naming the port and its device;
// for a permission error it says which group the user must join. Plain
// UTF-8 text in any case: the device path is shown legibly and shortened
// (device_name.h).
std::string DescribeOpenFailure(int number, unsigned long lastError);

// The same for a device opened by its path (IsDevicePath), naming the device.
std::string DescribeDeviceOpenFailure(const std::string& path, unsigned long lastError);

// A sentence for the user on why the open port was lost (lastError is
// GetLastError() after the write that failed), naming the port and its device.
std::string DescribeLostPort(int number, unsigned long lastError);

// The same for a device opened by its path, naming the device.
std::string DescribeLostDevice(const std::string& path, unsigned long lastError);

}  // namespace platform
