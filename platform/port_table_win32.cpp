// The port table on Windows: port n is the device COMn itself.
#include "platform/port_table.h"

#include <windows.h>

#include "platform/port_errors.h"

namespace platform {

namespace {

// The system's words for an error code.
std::string SystemReason(unsigned long lastError) {
  char reason[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(lastError),
                 0, reason, sizeof reason, nullptr);
  std::string text = reason;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  return text;
}

}  // namespace

std::string PortDevicePath(int number) { return number < 1 ? std::string() : "COM" + std::to_string(number); }

// Windows names its serial devices itself; there is no folder to scan.
std::vector<std::string> SerialDevicesIn(const std::string&) { return {}; }

std::string DescribeOpenFailure(int number, unsigned long lastError) {
  std::string text = PortDevicePath(number) + " could not be opened: ";
  if (std::string own = DescribeOwnError(lastError); !own.empty()) return text + own + ".";
  if (lastError == ERROR_ACCESS_DENIED || lastError == ERROR_SHARING_VIOLATION)
    return text + "it is in use by another program.";
  if (lastError == ERROR_FILE_NOT_FOUND) return text + "the device is not there (is the adapter plugged in?).";
  return text + SystemReason(lastError) + ".";
}

std::string DescribeReason(unsigned long lastError) {
  std::string own = DescribeOwnError(lastError);
  return own.empty() ? SystemReason(lastError) : own;
}

std::string DescribeLostPort(int number, unsigned long lastError) {
  std::string text = "The connection to " + PortDevicePath(number) + " was lost: ";
  if (std::string own = DescribeOwnError(lastError); !own.empty()) return text + own + ".";
  return text + "the device has gone away (" + SystemReason(lastError) + ").";
}

}  // namespace platform
