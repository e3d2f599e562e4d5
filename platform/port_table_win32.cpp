// The port table on Windows: port n is the device COMn itself, when Windows
// has such a device.
#include "platform/port_table.h"

#include <windows.h>

#include "platform/port_errors.h"
#include "platform/system_reason.h"

namespace platform {

std::string SystemReason(unsigned long lastError) {
  char reason[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(lastError),
                 0, reason, sizeof reason, nullptr);
  std::string text = reason;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) text.pop_back();
  return text;
}

namespace {

std::string PortName(int number) { return "COM" + std::to_string(number); }

// Whether Windows has the device COMn: an open for no access at all, which
// reads and changes nothing, finds it, or finds it in use by a program. The
// thread's last error is left as it was.
bool PortExists(int number) {
  const DWORD saved = GetLastError();
  const std::string path = "\\\\.\\" + PortName(number);
  const HANDLE device =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  const DWORD error = GetLastError();
  if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
  SetLastError(saved);
  return device != INVALID_HANDLE_VALUE || error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

}  // namespace

std::string PortDevicePath(int number) { return number >= 1 && PortExists(number) ? PortName(number) : std::string(); }

// Windows names its serial devices itself; there is no folder to scan.
std::vector<std::string> SerialDevicesIn(const TPortTableSources&) { return {}; }
// Windows finds its ports on every call; there is no table to keep.
void UsePortTableSources(const TPortTableSources&) {}
void TakePortTable() {}

bool IsDevicePath(const std::string&) { return false; }

namespace {

std::string OpenFailureText(const std::string& subject, unsigned long lastError) {
  std::string text = subject + " could not be opened: ";
  if (std::string own = DescribeOwnError(lastError); !own.empty()) return text + own + ".";
  if (lastError == ERROR_ACCESS_DENIED || lastError == ERROR_SHARING_VIOLATION)
    return text + "it is in use by another program.";
  if (lastError == ERROR_FILE_NOT_FOUND) return text + "the device is not there (is the adapter plugged in?).";
  return text + SystemReason(lastError) + ".";
}

}  // namespace

std::string DescribeOpenFailure(int number, unsigned long lastError) {
  return OpenFailureText(PortName(number), lastError);
}

std::string DescribeDeviceOpenFailure(const std::string& path, unsigned long lastError) {
  return OpenFailureText(path, lastError);
}

std::string DescribeLostPort(int number, unsigned long lastError) { return DescribeLoss(PortName(number), lastError); }

std::string DescribeLostDevice(const std::string& path, unsigned long lastError) {
  return DescribeLoss(path, lastError);
}

}  // namespace platform
