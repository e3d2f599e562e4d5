// The port table on POSIX systems: VELQUOR_SERIAL_PORTS when it is set,
// otherwise the serial devices that the kernel's tty class names, USB
// adapters first, the console left out; kept from one listing to the next.
#include "platform/port_table.h"

#include "platform/device_name.h"
#include "platform/port_errors.h"
#include "platform/serial_device.h"
#include "platform/small_file.h"
#include "platform/system_reason.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* kTableVariable = "VELQUOR_SERIAL_PORTS";
// Bluetooth serial links: a tty of their own, with a device behind it only
// while connected.
constexpr std::string_view kRfcommPrefix = "rfcomm";
// What a built-in UART's "type" says when no hardware answered at its address.
constexpr std::string_view kUnknownUartType = "0";

TPortTableSources Sources;
std::optional<std::vector<std::string>> KeptTable;

std::vector<std::string> SplitTable(const std::string& table) {
  std::vector<std::string> paths;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = table.find(':', begin);
    paths.push_back(table.substr(begin, end - begin));
    if (end == std::string::npos) return paths;
    begin = end + 1;
  }
}

// A tty of the class folder, as the table sorts it.
struct TTty {
  bool Usb;
  std::string Family;  // the name without its number: "ttyUSB"
  long Number;         // -1 without one
  std::string Name;
};

bool operator<(const TTty& a, const TTty& b) {
  if (a.Usb != b.Usb) return a.Usb;
  if (a.Family != b.Family) return a.Family < b.Family;
  if (a.Number != b.Number) return a.Number < b.Number;
  return a.Name < b.Name;
}

// Whether the device behind a tty hangs on a USB bus: its path in the
// device tree passes a USB host ("usb1").
bool OnUsb(const std::string& devicePath) {
  char resolved[PATH_MAX];
  if (!realpath(devicePath.c_str(), resolved)) return false;
  std::string_view path = resolved;
  for (std::size_t at = 0; at != std::string_view::npos;) {
    const std::size_t end = path.find('/', at + 1);
    std::string_view part = path.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
    if (part.size() > 3 && part.substr(0, 3) == "usb" &&
        std::all_of(part.begin() + 3, part.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return true;
    at = end;
  }
  return false;
}

// The tty called name in the class folder, when it is a serial port.
std::optional<TTty> SerialTty(const std::string& classFolder, const std::string& name) {
  const std::string entry = classFolder + "/" + name;
  const std::string device = entry + "/device";
  const bool rfcomm = name.compare(0, kRfcommPrefix.size(), kRfcommPrefix) == 0;
  if (access(device.c_str(), F_OK) != 0 && !rfcomm) return std::nullopt;  // no hardware: a console, a pty
  // A built-in UART that the kernel lists whether or not it is there.
  if (access((entry + "/type").c_str(), F_OK) == 0 && FirstLineOf(entry + "/type") == kUnknownUartType)
    return std::nullopt;
  std::size_t digits = name.size();
  while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
  const std::string number = name.substr(digits);
  return TTty{OnUsb(device), name.substr(0, digits),
              number.empty() || number.size() > 9 ? -1 : std::stol(number), name};
}

// The table as it is now, the k-th path for port k.
std::vector<std::string> CurrentTable() {
  const char* table = std::getenv(kTableVariable);
  return table ? SplitTable(table) : SerialDevicesIn(Sources);
}

std::string PortName(int number) { return "COM" + std::to_string(number); }

// What to do about a device that the user may not open: join its group,
// where that group may read and write it; otherwise only its owner (or an
// administrator changing its rights) can help.
std::string PermissionAdvice(const std::string& path, const std::string& shown) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && (info.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP)) {
    std::string owner = std::to_string(info.st_uid);
    if (passwd* user = getpwuid(info.st_uid)) owner = user->pw_name;
    return "Only its owner '" + LegibleDevicePath(owner) + "' may use " + shown +
           "; ask an administrator to give your user access to it.";
  }
  std::string name = "dialout";
  if (stat(path.c_str(), &info) == 0) {
    name = std::to_string(info.st_gid);
    if (group* g = getgrgid(info.st_gid)) name = g->gr_name;
  }
  const std::string owner = LegibleDevicePath(name);
  return "Your user must be a member of the group '" + owner + "' that owns " + shown +
         "; add it (for example: sudo usermod -aG " + owner + " $USER) and log in again.";
}

// "it is in use by another program", naming it when its lock file does.
std::string InUseText() {
  if (const pid_t holder = LastLockHolder(); holder != 0)
    return "it is in use by another program (process " + std::to_string(holder) + ")";
  return "it is in use by another program";
}

// The names that the kernel gives its consoles in the tty class folder.
bool IsConsoleName(const std::string& classFolder, const std::string& name) {
  const std::string active = ReadSmallFile(classFolder + "/console/active");
  for (const std::string_view console : WordsOf(active))
    if (console == name) return true;
  return false;
}

}  // namespace

std::string SystemReason(unsigned long lastError) { return std::strerror(static_cast<int>(lastError)); }

std::vector<std::string> SerialDevicesIn(const TPortTableSources& From) {
  std::vector<TTty> ttys;
  if (DIR* dir = opendir(From.TtyClass.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      // The kernel's console is never a port (it would get the frames
      // meant for the board); an open of it is refused as well
      // (system_console.h), by its device number.
      if (IsConsoleName(From.TtyClass, name)) continue;
      if (auto tty = SerialTty(From.TtyClass, name)) ttys.push_back(*tty);
    }
    closedir(dir);
  }
  std::sort(ttys.begin(), ttys.end());
  std::vector<std::string> paths;
  for (const TTty& tty : ttys) paths.push_back(From.Devices + "/" + tty.Name);
  return paths;
}

void UsePortTableSources(const TPortTableSources& From) {
  Sources = From;
  KeptTable.reset();
}

void TakePortTable() { KeptTable = CurrentTable(); }

namespace {

// The table that port numbers stand for now: the variable, which is the
// user's own table and which no adapter can shift, or the one taken last.
std::vector<std::string> TableInUse() {
  if (const char* table = std::getenv(kTableVariable)) return SplitTable(table);
  if (!KeptTable) TakePortTable();
  return *KeptTable;
}

}  // namespace

std::string PortDevicePath(int number) {
  if (number < 1) return {};
  const std::vector<std::string> paths = TableInUse();
  return static_cast<std::size_t>(number) <= paths.size() ? paths[number - 1] : std::string();
}

std::string PortDisplayName(int number) { return PortDevicePath(number); }

std::vector<int> ExistingPortNumbers() {
  const std::vector<std::string> paths = TableInUse();
  std::vector<int> numbers;
  for (std::size_t index = 0; index < paths.size() && index < static_cast<std::size_t>(kLastPortNumber); ++index)
    if (!paths[index].empty()) numbers.push_back(static_cast<int>(index) + 1);
  return numbers;
}

bool IsDevicePath(const std::string& text) { return !text.empty() && text.front() == '/'; }

namespace {

// Why the device at path, called subject in the text, could not be opened.
std::string OpenFailureText(const std::string& subject, const std::string& path, unsigned long lastError) {
  const std::string shown = LegibleDevicePath(path);
  std::string text = subject + " could not be opened: ";
  if (std::string own = DescribeOwnError(lastError); !own.empty()) return text + own + ".";
  switch (lastError) {
    case EACCES:
    case EPERM:
      return text + "permission denied. " + PermissionAdvice(path, shown);
    case EBUSY:
      return text + InUseText() + ".";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return text + "the device is not there (is the adapter plugged in?).";
    default:
      return text + SystemReason(lastError) + ".";
  }
}

}  // namespace

std::string DescribeOpenFailure(int number, unsigned long lastError) {
  std::string path = PortDevicePath(number);
  if (path.empty())
    return PortName(number) + " stands for no device on this computer. Connect the board, or set " +
           kTableVariable + " to the device paths of your ports (COM1:COM2:...).";
  return OpenFailureText(PortName(number) + " (" + LegibleDevicePath(path) + ")", path, lastError);
}

std::string DescribeDeviceOpenFailure(const std::string& path, unsigned long lastError) {
  return OpenFailureText(LegibleDevicePath(path), path, lastError);
}

std::string DescribeLostPort(int number, unsigned long lastError) {
  return DescribeLoss(PortName(number) + " (" + LegibleDevicePath(PortDevicePath(number)) + ")", lastError);
}

std::string DescribeLostDevice(const std::string& path, unsigned long lastError) {
  return DescribeLoss(LegibleDevicePath(path), lastError);
}

}  // namespace platform
