// Which device each port number stands for, and what the user is told when
// a port cannot be opened.
#include "platform/port_table.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/port_errors.h"
#include "tests/support/port_table_env.h"

using velquor::test::ScopedPortTable;
namespace fs = std::filesystem;

namespace {

// An empty entry keeps its place: COM2 has no device, yet the third entry is still COM3. Numbers
// past the end, zero and negative numbers give an empty path too.
TEST(PortTableTest, TheVariableIsTheWholeTableWithEmptyEntriesLeftOut) {
  ScopedPortTable table({"/dev/ttyUSB3", "", "/dev/ttyS0"});
  EXPECT_EQ(platform::PortDevicePath(1), "/dev/ttyUSB3");
  EXPECT_EQ(platform::PortDevicePath(2), "");
  EXPECT_EQ(platform::PortDevicePath(3), "/dev/ttyS0");
  EXPECT_EQ(platform::PortDevicePath(4), "");
  EXPECT_EQ(platform::PortDevicePath(0), "");
  EXPECT_EQ(platform::PortDevicePath(-1), "");
}

TEST(PortTableTest, AnEmptyVariableMeansNoPortsAtAll) {
  // An empty table must not fall back to the system's own list, so the result is the same on a
  // machine that has serial ports.
  ScopedPortTable table({});
  for (int number = 1; number <= 9; ++number) EXPECT_EQ(platform::PortDevicePath(number), "") << number;
}

// A tty class folder as the kernel fills it: each tty a folder, a "device"
// link into the device tree for those with hardware behind them, a "type"
// for the built-in UARTs (0 where no UART answered).
struct TTtyEntry {
  const char* Name;
  const char* Hardware;  // where "device" points, under devices/; nullptr for none
  const char* UartType;  // nullptr for none
};

// Six of the fifteen must be dropped: ttyS1 and ttyS10 for their type 0, and tty0, tty12, console
// and ptmx, which have no hardware link. rfcomm0 has no link either but is expected in the list.
const TTtyEntry kTtys[] = {
    {"ttyUSB10", "pci0000:00/0000:00:14.0/usb1/1-4/1-4:1.0", nullptr},
    {"ttyUSB2", "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", nullptr},
    {"ttyCH341USB0", "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0", nullptr},
    {"ttyXRUSB0", "pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0", nullptr},
    {"ttyACM0", "pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0", nullptr},
    {"ttyS0", "pnp0/00:00", "4"},
    {"ttyS1", "platform/serial8250", "0"},
    {"ttyS10", "platform/serial8250", "0"},
    {"ttyAMA0", "platform/fe201000.serial", nullptr},
    {"rfcomm0", nullptr, nullptr},
    {"tty0", nullptr, nullptr},
    {"tty12", nullptr, nullptr},
    {"console", nullptr, nullptr},
    {"ptmx", nullptr, nullptr},
    // A USB device whose name only looks like a bus: no "usb" host on its path.
    {"ttyGS0", "platform/usbgadget", nullptr},
};

TEST(PortTableTest, TheTtysWithHardwareAreNumberedUsbFirstThenTheRestEachInNameOrder) {
  const fs::path tree = fs::temp_directory_path() / ("velquor-sys-" + std::to_string(getpid()));
  fs::create_directories(tree / "class");
  for (const TTtyEntry& tty : kTtys) {
    fs::create_directories(tree / "class" / tty.Name);
    if (tty.Hardware) {
      // ttyS1 and ttyS10 share one hardware folder; create_directories accepts a folder that is
      // there already.
      fs::create_directories(tree / "devices" / tty.Hardware);
      fs::create_directory_symlink(tree / "devices" / tty.Hardware, tree / "class" / tty.Name / "device");
    }
    if (tty.UartType) std::ofstream(tree / "class" / tty.Name / "type") << tty.UartType << '\n';
  }
  // The results carry this folder as their prefix, but the test never creates it, so the names
  // must come from the class folder alone.
  const std::string d = "/devices-of-the-test";
  // Digits are ordered by value, so ttyUSB2 precedes ttyUSB10. The five with a usb1 or usb2 host
  // on their path come first, and the other four start a name order of their own.
  EXPECT_EQ(platform::SerialDevicesIn({(tree / "class").string(), d}),
            (std::vector<std::string>{d + "/ttyACM0", d + "/ttyCH341USB0", d + "/ttyUSB2", d + "/ttyUSB10",
                                      d + "/ttyXRUSB0", d + "/rfcomm0", d + "/ttyAMA0", d + "/ttyGS0", d + "/ttyS0"}));
  fs::remove_all(tree);
}

TEST(PortTableTest, APermissionErrorAdvisesTheGroupOnlyWhereTheGroupMayUseTheDevice) {
  // Using a port takes both reading and writing, so of these modes only 0660 lets the group in:
  // 0640 lacks the write bit, 0620 the read bit and 0600 both.
  const struct {
    mode_t mode;
    bool groupAdvised;
  } cases[] = {{0660, true}, {0600, false}, {0640, false}, {0620, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    char path[] = "/tmp/velquor-ttyXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // mkstemp creates the file for its owner only, and fchmod sets the mode exactly, without the
    // umask taking bits away.
    ASSERT_EQ(fchmod(fd, c.mode), 0);
    close(fd);
    ScopedPortTable table({path});
    // EACCES is handed in rather than provoked, so the test also works for root, whom the file's
    // mode would not keep out.
    const std::string text = platform::DescribeOpenFailure(1, EACCES);
    EXPECT_NE(text.find("COM1"), std::string::npos) << text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    struct stat info {};
    ASSERT_EQ(stat(path, &info), 0);
    // The group is looked up from the file itself, because a new file can take its folder's group
    // instead of the process's own.
    const group* owner = getgrgid(info.st_gid);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(text.find(std::string("group '") + owner->gr_name + "'") != std::string::npos, c.groupAdvised) << text;
    EXPECT_EQ(text.find("usermod") != std::string::npos, c.groupAdvised) << text;
    EXPECT_EQ(text.find("Only its owner") != std::string::npos, !c.groupAdvised) << text;
    unlink(path);
  }
}

TEST(PortTableTest, OtherFailuresSayWhatHappened) {
  ScopedPortTable table({"/dev/ttyUSB0"});
  EXPECT_NE(platform::DescribeOpenFailure(1, EBUSY).find("in use by another program"), std::string::npos);
  EXPECT_NE(platform::DescribeOpenFailure(1, ENOENT).find("not there"), std::string::npos);
  // The same ENOENT reads differently for a port without an entry: the message says that no device
  // is assigned and names the variable that assigns one.
  const std::string none = platform::DescribeOpenFailure(2, ENOENT);
  EXPECT_NE(none.find("COM2 stands for no device"), std::string::npos) << none;
  EXPECT_NE(none.find("VELQUOR_SERIAL_PORTS"), std::string::npos) << none;
  EXPECT_EQ(platform::DescribeReason(platform::kErrorNoProgress), "the device took no bytes for 2 seconds");
  EXPECT_EQ(platform::DescribeReason(EIO), std::strerror(EIO));
  // EIO on a port that was open is told as a device that has gone away, while DescribeReason above
  // gives the system's own text for it.
  const std::string lost = platform::DescribeLostPort(1, EIO);
  EXPECT_EQ(lost.find("The connection to COM1 (/dev/ttyUSB0) was lost: the device has gone away"), 0u) << lost;
}

}  // namespace
