// The port table on Windows: port n is the device COMn itself.
#include "platform/port_table.h"

#include <windows.h>

namespace platform {

std::string PortDevicePath(int number) { return number < 1 ? std::string() : "COM" + std::to_string(number); }

// Windows names its serial devices itself; there is no folder to scan.
std::vector<std::string> SerialDevicesIn(const std::string&) { return {}; }

std::string DescribeOpenFailure(int number, unsigned long lastError) {
  std::string text = PortDevicePath(number) + " could not be opened: ";
  if (lastError == ERROR_ACCESS_DENIED || lastError == ERROR_SHARING_VIOLATION)
    return text + "it is in use by another program.";
  if (lastError == ERROR_FILE_NOT_FOUND) return text + "the device is not there (is the adapter plugged in?).";
  char reason[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(lastError),
                 0, reason, sizeof reason, nullptr);
  return text + reason;
}

}  // namespace platform
