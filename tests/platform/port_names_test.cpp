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

TEST(PortNames, AMessageNamesThePortEvenWhenItHasNoDevice) {
  ScopedPortTable table({"", ""});
  EXPECT_EQ(platform::DescribeOpenFailure(2, 2).rfind("COM2", 0), 0u) << platform::DescribeOpenFailure(2, 2);
}

}  // namespace
