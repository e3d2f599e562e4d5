// The system console from the kernel's own files: /proc/consoles gives each
// console's device number at the end of its line ("ttyS0 -W- (EC p a) 4:64"),
// /sys/class/tty/console/active its names, each resolved through the tty
// class's "dev" file.
#include "platform/system_console.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

// /dev/console and /dev/tty0, which stand for the console whatever it is.
constexpr unsigned kConsoleMajor = 5, kConsoleMinor = 1;
constexpr unsigned kVirtualConsoleMajor = 4, kVirtualConsoleInFront = 0;

// "4:64" as a device number; false when it is not one.
bool DeviceOfText(const std::string& Text, dev_t& Device) {
  unsigned Major = 0, Minor = 0;
  char Colon = 0;
  std::istringstream In(Text);
  if (!(In >> Major >> Colon >> Minor) || Colon != ':') return false;
  Device = makedev(Major, Minor);
  return true;
}

bool NamedInConsoles(dev_t Device, const std::string& File) {
  std::ifstream In(File);
  std::string Line;
  while (std::getline(In, Line)) {
    const std::size_t Last = Line.find_last_of(" \t");
    dev_t Listed{};
    if (Last != std::string::npos && DeviceOfText(Line.substr(Last + 1), Listed) && Listed == Device) return true;
  }
  return false;
}

bool NamedInActive(dev_t Device, const TConsoleSources& Sources) {
  std::ifstream In(Sources.Active);
  std::string Name;
  while (In >> Name) {
    if (Name.find('/') != std::string::npos || Name == "." || Name == "..") continue;
    std::ifstream DevFile(Sources.TtyClass + "/" + Name + "/dev");
    std::string Text;
    dev_t Listed{};
    if (std::getline(DevFile, Text) && DeviceOfText(Text, Listed) && Listed == Device) return true;
  }
  return false;
}

}  // namespace

bool IsSystemConsole(dev_t Device, const TConsoleSources& Sources) {
  if (Device == makedev(kConsoleMajor, kConsoleMinor) ||
      Device == makedev(kVirtualConsoleMajor, kVirtualConsoleInFront))
    return true;
  return NamedInConsoles(Device, Sources.Consoles) || NamedInActive(Device, Sources);
}

bool IsSystemConsolePath(const std::string& Path, const TConsoleSources& Sources) {
  struct stat Info {};
  return stat(Path.c_str(), &Info) == 0 && S_ISCHR(Info.st_mode) && IsSystemConsole(Info.st_rdev, Sources);
}

}  // namespace platform
