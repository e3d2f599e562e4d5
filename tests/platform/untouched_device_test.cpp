// What is not a serial port is refused without being opened at all: a
// device that is no terminal (a node of its own for the null device, so
// that no other program's opens can show up), a FIFO (an open would wake
// its writer), a regular file, a folder. inotify sees every open.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/port_errors.h"
#include "platform/serial_device.h"
#include "platform/win32_serial.h"
#include "tests/support/port_table_env.h"

using velquor::test::ScopedPortTable;
namespace fs = std::filesystem;

namespace {

enum class TKind { NullDevice, Fifo, File, Folder };

// Makes the entry; false when this user may not (a device node needs root).
bool Make(TKind kind, const std::string& path) {
  switch (kind) {
    case TKind::NullDevice: return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case TKind::Fifo: return mkfifo(path.c_str(), 0600) == 0;
    case TKind::File: return static_cast<bool>(std::ofstream(path) << "kept as it is");
    case TKind::Folder: return fs::create_directory(path);
  }
  return false;
}

TEST(UntouchedDevice, WhatIsNoSerialPortIsRefusedWithoutBeingOpened) {
  const struct {
    const char* name;
    TKind kind;
  } cases[] = {{"the null device", TKind::NullDevice}, {"a FIFO", TKind::Fifo}, {"a file", TKind::File},
               {"a folder", TKind::Folder}};
  const fs::path folder = fs::temp_directory_path() / ("velquor-untouched-" + std::to_string(getpid()));
  fs::create_directories(folder);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (folder / c.name).string();
    if (!Make(c.kind, path)) {
      if (c.kind == TKind::NullDevice) continue;  // not root: no node of our own
      FAIL() << "cannot make " << path;
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_MODIFY | IN_ATTRIB), 0);
    {
      ScopedPortTable table({path});
      EXPECT_EQ(win32::CreateFileA("COM1", win32::GENERIC_READ | win32::GENERIC_WRITE, 0, nullptr,
                                   win32::OPEN_EXISTING, win32::FILE_ATTRIBUTE_NORMAL, nullptr),
                win32::kInvalidHandle);
      EXPECT_EQ(win32::GetLastError(), platform::kErrorNotASerialPort);
    }
    EXPECT_EQ(platform::OpenSerialDevice(path, true), win32::kInvalidHandle);
    EXPECT_EQ(win32::GetLastError(), platform::kErrorNotASerialPort);
    char events[4096];
    EXPECT_LE(read(watch, events, sizeof events), 0) << "it was opened or changed";
    close(watch);
  }
  fs::remove_all(folder);
}

}  // namespace
