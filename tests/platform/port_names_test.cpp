// The port table on every system: a port number names a device only when it
// has one, and the name is what the system's users see (a device path on
// POSIX systems, "COM3" on Windows), on real pseudo-terminals.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
// The device classes' identifiers, defined here rather than taken from a library.
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>
#endif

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

#ifdef _WIN32
// A serial adapter as its driver installs it: a device of the class of ports
// with its friendly name and its port. The dialog's tool tip shows that name,
// and the port's own name for a port that has none.
TEST(PortNames, APortIsShownByTheNameThatDeviceManagerShows) {
  const HDEVINFO Devices = SetupDiCreateDeviceInfoList(&GUID_DEVCLASS_PORTS, nullptr);
  ASSERT_NE(Devices, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA Device{};
  Device.cbSize = sizeof Device;
  ASSERT_TRUE(SetupDiCreateDeviceInfoA(Devices, "Ports", &GUID_DEVCLASS_PORTS, nullptr, nullptr, DICD_GENERATE_ID,
                                       &Device)) << GetLastError();
  ASSERT_TRUE(SetupDiRegisterDeviceInfo(Devices, &Device, 0, nullptr, nullptr, nullptr)) << GetLastError();
  const char Friendly[] = "Velquor Test Serial Port (COM12)";
  EXPECT_TRUE(SetupDiSetDeviceRegistryPropertyA(Devices, &Device, SPDRP_FRIENDLYNAME,
                                                reinterpret_cast<const BYTE*>(Friendly), sizeof Friendly));
  const HKEY Key = SetupDiCreateDevRegKeyA(Devices, &Device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, nullptr, nullptr);
  ASSERT_NE(Key, INVALID_HANDLE_VALUE);
  const char Port[] = "COM12";
  EXPECT_EQ(RegSetValueExA(Key, "PortName", 0, REG_SZ, reinterpret_cast<const BYTE*>(Port), sizeof Port),
            ERROR_SUCCESS);
  RegCloseKey(Key);
  EXPECT_EQ(platform::PortDisplayName(12), Friendly);
  EXPECT_EQ(platform::PortDisplayName(13), "COM13");
  SetupDiRemoveDevice(Devices, &Device);
  SetupDiDestroyDeviceInfoList(Devices);
}
#else
TEST(PortNames, APortIsShownByItsDevicePath) {
  PseudoTerminal com1;
  ScopedPortTable table({com1.DevicePath()});
  EXPECT_EQ(platform::PortDisplayName(1), com1.DevicePath());
  EXPECT_EQ(platform::PortDisplayName(2), "");
}
#endif

TEST(PortNames, AMessageNamesThePortEvenWhenItHasNoDevice) {
  ScopedPortTable table({"", ""});
  EXPECT_EQ(platform::DescribeOpenFailure(2, 2).rfind("COM2", 0), 0u) << platform::DescribeOpenFailure(2, 2);
}

}  // namespace
