// Which device each serial port number stands for.
//
// On Windows port n is the device COMn itself, and only the COM ports that
// Windows has are in the table (each found by an open for no access, which
// reads and changes nothing; one in use by a program counts). On POSIX
// systems the variable
// VELQUOR_SERIAL_PORTS, when set, is the whole table: device paths separated
// by ':', the k-th path standing for port k (an empty entry leaves that number
// without a device). When it is not set, the table is the serial devices
// present: /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*, /dev/ttyAMA*, in that
// order, each family in numeric order. So a board on a USB adapter is COM1.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The device path of port `number` (1-based); empty when the number has no
// device. Read afresh on every call, so a new adapter shows up without a restart.
std::string PortDevicePath(int number);

// Whether `text` names a device by its path rather than a port number: on
// POSIX systems an absolute path, which CreateFileA opens by the same rules
// as a port; never on Windows, where a port is COMn.
bool IsDevicePath(const std::string& text);

// The serial devices in `folder` (normally /dev) in the order in which they
// get port numbers when VELQUOR_SERIAL_PORTS is not set.
std::vector<std::string> SerialDevicesIn(const std::string& folder);

// A sentence for the user on why the last port open failed (lastError is
// GetLastError() after the failed open), naming the port and its device;
// for a permission error it says which group the user must join. Plain
// UTF-8 text in any case: the device path is shown legibly and shortened
// (device_name.h).
std::string DescribeOpenFailure(int number, unsigned long lastError);

// The same for a device opened by its path (IsDevicePath), naming the device.
std::string DescribeDeviceOpenFailure(const std::string& path, unsigned long lastError);

// The reason alone, for a message of the caller's own ("writing to COM1
// failed: ..."): our own codes (port_errors.h) in our words, any other in the
// system's; no final full stop.
std::string DescribeReason(unsigned long lastError);

// A sentence for the user on why the open port was lost (lastError is
// GetLastError() after the write that failed), naming the port and its device.
std::string DescribeLostPort(int number, unsigned long lastError);

// The same for a device opened by its path, naming the device.
std::string DescribeLostDevice(const std::string& path, unsigned long lastError);

}  // namespace platform
