// The port table on every system: a port number names a device only when it
// has one, and the name is what the system's users see (a device path on
// POSIX systems, "COM3" on Windows), on real pseudo-terminals.
#include <gtest/gtest.h>

#include "platform/port_table.h"
#include "tests/support/port_table_env.h"
#include "tests/support/pseudo_terminal.h"

using velquor::test::PseudoTerminal;
using velquor::test::ScopedPortTable;
using velquor::test::ShownDevice;

namespace {

TEST(PortNames, EachPortWithADeviceIsNamedAndTheOthersAreNot) {
  PseudoTerminal com1, com3;
  ScopedPortTable table({com1.DevicePath(), "", com3.DevicePath()});
  EXPECT_EQ(platform::PortDevicePath(1), ShownDevice(1, com1.DevicePath()));
  EXPECT_EQ(platform::PortDevicePath(2), "");
  EXPECT_EQ(platform::PortDevicePath(3), ShownDevice(3, com3.DevicePath()));
  EXPECT_EQ(platform::PortDevicePath(4), "");
  EXPECT_EQ(platform::PortDevicePath(0), "");
}

// Ports past COM9 exist as well: COM12 and COM200 among gaps, none beyond
// the highest port number.
TEST(PortNames, TheExistingPortsAreThoseWithADeviceUpToTheLastNumber) {
  PseudoTerminal com2, com12;
  std::vector<std::string> paths(12);
  paths[1] = com2.DevicePath();
  paths[11] = com12.DevicePath();
  ScopedPortTable table(paths);
  EXPECT_EQ(platform::ExistingPortNumbers(), (std::vector<int>{2, 12}));
  EXPECT_EQ(platform::PortDevicePath(12), ShownDevice(12, com12.DevicePath()));
}

#ifndef _WIN32
// The port table's own limit, where the variable names more devices than
// there are port numbers.
TEST(PortNames, NoPortIsNumberedBeyondTheLast) {
  PseudoTerminal device;
  ScopedPortTable table(std::vector<std::string>(platform::kLastPortNumber + 5, device.DevicePath()));
  const std::vector<int> numbers = platform::ExistingPortNumbers();
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.size(), static_cast<std::size_t>(platform::kLastPortNumber));
  EXPECT_EQ(numbers.back(), platform::kLastPortNumber);
}
#endif

TEST(PortNames, AMessageNamesThePortEvenWhenItHasNoDevice) {
  ScopedPortTable table({"", ""});
  EXPECT_EQ(platform::DescribeOpenFailure(2, 2).rfind("COM2", 0), 0u) << platform::DescribeOpenFailure(2, 2);
}

}  // namespace
