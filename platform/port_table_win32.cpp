// The port table on Windows: port n is the device COMn itself, when Windows
// has such a device.
#include "platform/port_table.h"

#include <windows.h>

// The device classes' identifiers, defined here rather than taken from a library.
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>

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

// The number of a port named "COMn" (any case, n from 1 to kLastPortNumber
// without a leading zero); 0 for any other name.
int PortNumberOfName(const char* name) {
  if (std::toupper(static_cast<unsigned char>(name[0])) != 'C' ||
      std::toupper(static_cast<unsigned char>(name[1])) != 'O' ||
      std::toupper(static_cast<unsigned char>(name[2])) != 'M' || name[3] < '1' || name[3] > '9')
    return 0;
  int number = 0;
  for (const char* digit = name + 3; *digit; ++digit) {
    if (*digit < '0' || *digit > '9') return 0;
    number = number * 10 + (*digit - '0');
    if (number > kLastPortNumber) return 0;
  }
  return number;
}

// The ports in the device map of serial ports: one value per port, which its
// driver writes, the data its name.
void AddMappedPorts(std::vector<int>& numbers) {
  HKEY map = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &map) != ERROR_SUCCESS)
    return;
  for (DWORD index = 0;; ++index) {
    char name[256];
    DWORD nameLength = sizeof name;
    char data[32] = {};
    DWORD dataLength = sizeof data - 1;
    DWORD type = 0;
    const LONG result =
        RegEnumValueA(map, index, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataLength);
    if (result == ERROR_NO_MORE_ITEMS) break;
    // A name too long for a port or a value of another type is no port.
    if (result != ERROR_SUCCESS || type != REG_SZ) continue;
    if (const int number = PortNumberOfName(data)) numbers.push_back(number);
  }
  RegCloseKey(map);
}

// The ports among the DOS device names, which name every COM port that
// Windows can open, also one that no driver put in the device map.
void AddDosDevicePorts(std::vector<int>& numbers) {
  std::vector<char> names(64 * 1024);
  while (QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size())) == 0) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || names.size() >= 16 * 1024 * 1024) return;
    names.resize(names.size() * 2);
  }
  // The names, each ended by a zero, the list by a second one.
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1)
    if (const int number = PortNumberOfName(name)) numbers.push_back(number);
}

}  // namespace

std::string PortDevicePath(int number) { return number >= 1 && PortExists(number) ? PortName(number) : std::string(); }

namespace {

// The friendly name of the device of class Class (ports, modems) whose port
// is Port ("COM3"), from the system's device information; empty for none.
std::string FriendlyNameInClass(const GUID& Class, const std::string& Port) {
  const HDEVINFO Devices = SetupDiGetClassDevsA(&Class, nullptr, nullptr, DIGCF_PRESENT);
  if (Devices == INVALID_HANDLE_VALUE) return {};
  std::string Name;
  SP_DEVINFO_DATA Device{};
  Device.cbSize = sizeof Device;
  for (DWORD Index = 0; Name.empty() && SetupDiEnumDeviceInfo(Devices, Index, &Device); ++Index) {
    // The device's own key names its port.
    const HKEY Key = SetupDiOpenDevRegKey(Devices, &Device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (Key == INVALID_HANDLE_VALUE) continue;
    char PortName[32] = {};
    DWORD Size = sizeof PortName - 1, Type = 0;
    const bool Named = RegQueryValueExA(Key, "PortName", nullptr, &Type, reinterpret_cast<BYTE*>(PortName), &Size) ==
                           ERROR_SUCCESS && Type == REG_SZ;
    RegCloseKey(Key);
    if (!Named || _stricmp(PortName, Port.c_str()) != 0) continue;
    char Friendly[256] = {};
    if (SetupDiGetDeviceRegistryPropertyA(Devices, &Device, SPDRP_FRIENDLYNAME, nullptr,
                                          reinterpret_cast<BYTE*>(Friendly), sizeof Friendly - 1, nullptr))
      Name = Friendly;
  }
  SetupDiDestroyDeviceInfoList(Devices);
  return Name;
}

}  // namespace

std::string PortDisplayName(int number) {
  const DWORD saved = GetLastError();
  const std::string Port = PortName(number);
  std::string Name = FriendlyNameInClass(GUID_DEVCLASS_PORTS, Port);
  // Some adapters (USB modems, phones) are in the class of modems.
  if (Name.empty()) Name = FriendlyNameInClass(GUID_DEVCLASS_MODEM, Port);
  SetLastError(saved);
  return Name.empty() ? Port : Name;
}

std::vector<int> ExistingPortNumbers() {
  const DWORD saved = GetLastError();
  std::vector<int> numbers;
  AddMappedPorts(numbers);
  AddDosDevicePorts(numbers);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  SetLastError(saved);
  return numbers;
}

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
