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
  ScopedPortTable table({});
  for (int number = 1; number <= 9; ++number) EXPECT_EQ(platform::PortDevicePath(number), "") << number;
}

TEST(PortTableTest, DevicesPresentAreNumberedUsbFirstThenBuiltInEachInNumericOrder) {
  fs::path folder = fs::temp_directory_path() / ("velquor-dev-" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (const char* name : {"ttyS10", "ttyAMA1", "ttyUSB10", "ttyS2", "ttyACM0", "ttyUSB2", "ttyS0", "ttySAC0",
                           "ttyUSB", "tty5", "console"})
    std::ofstream(folder / name).put('x');
  const std::string f = folder.string();
  EXPECT_EQ(platform::SerialDevicesIn(f),
            (std::vector<std::string>{f + "/ttyUSB2", f + "/ttyUSB10", f + "/ttyACM0", f + "/ttyS0", f + "/ttyS2",
                                      f + "/ttyS10", f + "/ttyAMA1"}));
  fs::remove_all(folder);
}

TEST(PortTableTest, APermissionErrorNamesThePortTheDeviceAndTheGroupToJoin) {
  char path[] = "/tmp/velquor-ttyXXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ScopedPortTable table({path});
  const std::string text = platform::DescribeOpenFailure(1, EACCES);
  EXPECT_NE(text.find("COM1"), std::string::npos) << text;
  EXPECT_NE(text.find(path), std::string::npos) << text;
  struct stat info {};
  ASSERT_EQ(stat(path, &info), 0);
  const group* owner = getgrgid(info.st_gid);
  ASSERT_NE(owner, nullptr);
  EXPECT_NE(text.find(std::string("group '") + owner->gr_name + "'"), std::string::npos) << text;
  unlink(path);
}

TEST(PortTableTest, OtherFailuresSayWhatHappened) {
  ScopedPortTable table({"/dev/ttyUSB0"});
  EXPECT_NE(platform::DescribeOpenFailure(1, EBUSY).find("in use by another program"), std::string::npos);
  EXPECT_NE(platform::DescribeOpenFailure(1, ENOENT).find("not there"), std::string::npos);
  const std::string none = platform::DescribeOpenFailure(2, ENOENT);
  EXPECT_NE(none.find("COM2 stands for no device"), std::string::npos) << none;
  EXPECT_NE(none.find("VELQUOR_SERIAL_PORTS"), std::string::npos) << none;
  EXPECT_EQ(platform::DescribeReason(platform::kErrorNoProgress), "the device took no bytes for 2 seconds");
  EXPECT_EQ(platform::DescribeReason(EIO), std::strerror(EIO));
  const std::string lost = platform::DescribeLostPort(1, EIO);
  EXPECT_EQ(lost.find("The connection to COM1 (/dev/ttyUSB0) was lost: the device has gone away"), 0u) << lost;
}

}  // namespace
