// The kernel's console is no port: found from the kernel's own files (here
// fake ones naming a real pseudo-terminal), left out of the port table, and
// refused at open without being opened at all.
#include "platform/system_console.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/port_errors.h"
#include "platform/port_table.h"
#include "platform/win32_serial.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;
namespace fs = std::filesystem;

namespace {

std::string NumberText(dev_t device) { return std::to_string(major(device)) + ":" + std::to_string(minor(device)); }

dev_t DeviceOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_rdev : 0;
}

// A scratch folder with the kernel's console files as a test writes them.
struct TFakeKernel {
  fs::path Root = fs::temp_directory_path() / ("velquor-console-" + std::to_string(getpid()));
  platform::TConsoleSources Sources{(Root / "consoles").string(), (Root / "active").string(), (Root / "class").string()};
  TFakeKernel() { fs::create_directories(Root / "class"); }
  ~TFakeKernel() { fs::remove_all(Root); }
  void Consoles(const std::string& text) const { std::ofstream(Sources.Consoles) << text; }
  void Active(const std::string& text) const { std::ofstream(Sources.Active) << text; }
  void Tty(const std::string& name, dev_t device) const {
    fs::create_directories(Root / "class" / name);
    std::ofstream(Root / "class" / name / "dev") << NumberText(device) << '\n';
  }
};

TEST(SystemConsole, TheKernelsConsoleFilesNameIt) {
  PseudoTerminal console, other;
  const dev_t device = DeviceOf(console.DevicePath());
  const struct {
    const char* name;
    std::string consoles;  // the text of /proc/consoles
    std::string active;    // the text of /sys/class/tty/console/active
    bool isConsole;
  } cases[] = {
      {"named in /proc/consoles", "ttyS0                -W- (EC p a)    " + NumberText(device) + "\n", "", true},
      {"named in console/active", "", "tty0 ttyFAKE\n", true},
      {"another console", "ttyS1 -W- (EC p a) " + NumberText(DeviceOf(other.DevicePath())) + "\n", "tty0\n", false},
      {"no console files", "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFakeKernel kernel;
    kernel.Consoles(c.consoles);
    kernel.Active(c.active);
    kernel.Tty("ttyFAKE", device);
    EXPECT_EQ(platform::IsSystemConsole(device, kernel.Sources), c.isConsole);
    EXPECT_EQ(platform::IsSystemConsolePath(console.DevicePath(), kernel.Sources), c.isConsole);
  }
  TFakeKernel empty;
  EXPECT_TRUE(platform::IsSystemConsole(makedev(5, 1), empty.Sources)) << "/dev/console";
  EXPECT_TRUE(platform::IsSystemConsole(makedev(4, 0), empty.Sources)) << "/dev/tty0";
  EXPECT_FALSE(platform::IsSystemConsolePath(empty.Sources.Consoles, empty.Sources)) << "a regular file";
}

TEST(SystemConsole, TheConsoleIsLeftOutOfThePortTable) {
  const fs::path tree = fs::temp_directory_path() / ("velquor-console-sys-" + std::to_string(getpid()));
  for (const char* name : {"ttyS0", "ttyUSB0"}) {
    fs::create_directories(tree / "devices" / name);
    fs::create_directories(tree / "class" / name);
    fs::create_directory_symlink(tree / "devices" / name, tree / "class" / name / "device");
  }
  std::ofstream(tree / "class" / "ttyS0" / "type") << "4\n";
  const std::string d = "/devices-of-the-test";
  EXPECT_EQ(platform::SerialDevicesIn({(tree / "class").string(), d}),
            (std::vector<std::string>{d + "/ttyS0", d + "/ttyUSB0"}));
  fs::create_directories(tree / "class" / "console");
  std::ofstream(tree / "class" / "console" / "active") << "tty0 ttyS0\n";
  EXPECT_EQ(platform::SerialDevicesIn({(tree / "class").string(), d}), (std::vector<std::string>{d + "/ttyUSB0"}));
  fs::remove_all(tree);
}

// The console device of this machine as the kernel names it, if there is one
// that this test may look at: the first line of /proc/consoles.
std::string RealConsoleDevice() {
  std::ifstream consoles("/proc/consoles");
  std::string name;
  if (!(consoles >> name)) return {};
  const std::string path = "/dev/" + name;
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) ? path : std::string();
}

TEST(SystemConsole, AnOpenOfTheConsoleIsRefusedWithoutOpeningIt) {
  std::vector<std::string> consoles = {"/dev/console"};
  if (const std::string real = RealConsoleDevice(); !real.empty()) consoles.push_back(real);
  for (const std::string& path : consoles) {
    SCOPED_TRACE(path);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) continue;  // a container without it
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const bool watching = inotify_add_watch(watch, path.c_str(), IN_OPEN) >= 0;
    ScopedPortTable table({path});
    EXPECT_EQ(win32::CreateFileA("COM1", win32::GENERIC_READ | win32::GENERIC_WRITE, 0, nullptr,
                                 win32::OPEN_EXISTING, win32::FILE_ATTRIBUTE_NORMAL, nullptr),
              win32::kInvalidHandle);
    EXPECT_EQ(win32::GetLastError(), platform::kErrorSystemConsole);
    const std::string told = platform::DescribeOpenFailure(1, win32::GetLastError());
    EXPECT_NE(told.find("it is the system console"), std::string::npos) << told;
    // Nobody else opens the console of a test machine in this instant;
    // the kernel's own writes to it are no opens.
    char events[4096];
    if (watching) {
      EXPECT_LE(read(watch, events, sizeof events), 0) << "the console was opened";
    }
    close(watch);
  }
}

}  // namespace
