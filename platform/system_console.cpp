// The system console from the kernel's own files: /proc/consoles gives each
// console's device number at the end of its line ("ttyS0 -W- (EC p a) 4:64"),
// /sys/class/tty/console/active its names, each resolved through the tty
// class's "dev" file.
#include "platform/system_console.h"

#include "platform/small_file.h"

#include <algorithm>
#include <charconv>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace platform {

namespace {

// /dev/console and /dev/tty0, which stand for the console whatever it is.
constexpr unsigned kConsoleMajor = 5, kConsoleMinor = 1;
constexpr unsigned kVirtualConsoleMajor = 4, kVirtualConsoleInFront = 0;

// "4:64" as a device number (blanks before it and anything after it
// allowed, as the kernel ends its lines); false when it is not one.
bool DeviceOfText(std::string_view Text, dev_t& Device) {
  Text.remove_prefix(std::min(Text.find_first_not_of(" \t"), Text.size()));
  unsigned Major = 0, Minor = 0;
  const char* const End = Text.data() + Text.size();
  const auto [AfterMajor, MajorFault] = std::from_chars(Text.data(), End, Major);
  if (MajorFault != std::errc() || AfterMajor == End || *AfterMajor != ':') return false;
  const auto [AfterMinor, MinorFault] = std::from_chars(AfterMajor + 1, End, Minor);
  if (MinorFault != std::errc()) return false;
  Device = makedev(Major, Minor);
  return true;
}

bool NamedInConsoles(dev_t Device, const std::string& File) {
  const std::string Text = ReadSmallFile(File);
  for (const std::string_view Line : LinesOf(Text)) {
    const std::size_t Last = Line.find_last_of(" \t");
    dev_t Listed{};
    if (Last != std::string_view::npos && DeviceOfText(Line.substr(Last + 1), Listed) && Listed == Device) return true;
  }
  return false;
}

bool NamedInActive(dev_t Device, const TConsoleSources& Sources) {
  const std::string Text = ReadSmallFile(Sources.Active);
  for (const std::string_view Name : WordsOf(Text)) {
    if (Name.find('/') != std::string_view::npos || Name == "." || Name == "..") continue;
    dev_t Listed{};
    if (DeviceOfText(FirstLineOf(Sources.TtyClass + "/" + std::string(Name) + "/dev"), Listed) && Listed == Device)
      return true;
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
