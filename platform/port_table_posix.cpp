// The port table on POSIX systems: VELQUOR_SERIAL_PORTS when it is set,
// otherwise the serial devices present, USB adapters first.
#include "platform/port_table.h"

#include "platform/device_name.h"
#include "platform/port_errors.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* kTableVariable = "VELQUOR_SERIAL_PORTS";
constexpr const char* kDeviceFolder = "/dev";
// The families of serial devices, in the order in which they get numbers.
constexpr const char* kFamilies[] = {"ttyUSB", "ttyACM", "ttyS", "ttyAMA"};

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

// Devices named <family><number> in folder, in numeric order.
std::vector<std::string> DevicesOfFamily(const std::string& folder, const std::string& family) {
  std::vector<std::pair<long, std::string>> found;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name.size() <= family.size() || name.compare(0, family.size(), family) != 0) continue;
      std::string digits = name.substr(family.size());
      if (digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        continue;
      found.emplace_back(std::stol(digits), folder + "/" + name);
    }
    closedir(dir);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [number, path] : found) paths.push_back(path);
  return paths;
}

std::string PortName(int number) { return "COM" + std::to_string(number); }

// The system's words for an errno value, as the user's locale has them.
std::string SystemReason(unsigned long lastError) { return std::strerror(static_cast<int>(lastError)); }

std::string GroupOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "dialout";
  if (group* g = getgrgid(info.st_gid)) return g->gr_name;
  return std::to_string(info.st_gid);
}

}  // namespace

std::vector<std::string> SerialDevicesIn(const std::string& folder) {
  std::vector<std::string> paths;
  for (const char* family : kFamilies) {
    auto more = DevicesOfFamily(folder, family);
    paths.insert(paths.end(), more.begin(), more.end());
  }
  return paths;
}

std::string PortDevicePath(int number) {
  if (number < 1) return {};
  const char* table = std::getenv(kTableVariable);
  std::vector<std::string> paths = table ? SplitTable(table) : SerialDevicesIn(kDeviceFolder);
  return static_cast<std::size_t>(number) <= paths.size() ? paths[number - 1] : std::string();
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
    case EPERM: {
      const std::string owner = LegibleDevicePath(GroupOf(path));
      return text + "permission denied. Your user must be a member of the group '" + owner + "' that owns " +
             shown + "; add it (for example: sudo usermod -aG " + owner + " $USER) and log in again.";
    }
    case EBUSY:
      return text + "it is in use by another program.";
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

std::string DescribeReason(unsigned long lastError) {
  std::string own = DescribeOwnError(lastError);
  return own.empty() ? SystemReason(lastError) : own;
}

std::string DescribeLostPort(int number, unsigned long lastError) {
  return DescribeLoss(PortName(number) + " (" + LegibleDevicePath(PortDevicePath(number)) + ")", lastError);
}

std::string DescribeLostDevice(const std::string& path, unsigned long lastError) {
  return DescribeLoss(LegibleDevicePath(path), lastError);
}

}  // namespace platform
